# nlohmann/json for a cross build: the header-only library of the build machine, offered through
# a folder that holds nothing else, so none of the build machine's other headers can reach the
# cross compiler.
include_guard(GLOBAL)
find_path(VANDREL_HOST_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT VANDREL_HOST_JSON_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found on the build machine (package nlohmann-json3-dev)")
endif()
set(json_folder ${CMAKE_BINARY_DIR}/_host_json)
file(MAKE_DIRECTORY ${json_folder})
file(CREATE_LINK ${VANDREL_HOST_JSON_INCLUDE}/nlohmann ${json_folder}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${json_folder})
