# A dependency that is missing stops the configure and says what to install, rather than
# leaving out the parts that need it.
function(vandrel_require found what package)
  if(NOT ${found})
    message(FATAL_ERROR "${what} not found: install the Debian package ${package}, or switch "
                        "off the part that needs it (see the options in CMakeLists.txt)")
  endif()
endfunction()
