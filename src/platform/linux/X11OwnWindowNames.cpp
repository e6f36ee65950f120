/*
 * Sets the class of the shown windows to the given name and strips titles and class from the other
 * windows this connection has directly under a root. The caller has to pass the shown ids, because
 * a window manager may have moved those windows into its frames, where a search of the root's
 * children does not find them. The titles of shown windows are left alone.
 */
#include "platform/OwnWindowNames.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vandrel::platform {
namespace {

// The zero argument has the server create the atom if it does not exist yet, so XCB_ATOM_NONE
// comes back only when the request fails. The reply belongs to the caller and must be freed.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const auto cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

// The children of the root windows that this connection created: windows the toolkit keeps
// unmapped, and shown ones while no window manager has taken them into its frames.
std::vector<xcb_window_t> OwnRootChildren(xcb_connection_t* connection) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  std::vector<xcb_window_t> own;
  for (auto screen = xcb_setup_roots_iterator(setup); screen.rem; xcb_screen_next(&screen)) {
    const auto cookie = xcb_query_tree(connection, screen.data->root);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, cookie, nullptr);
    if (!tree) continue;
    // The list points into the reply, so the ids are copied out before it is freed. A client's ids
    // share its base: with base 0x400000 and mask 0x1FFFFF, window 0x400007 reduces to 0x400000
    // and is ours.
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
      if ((children[i] & ~setup->resource_id_mask) == setup->resource_id_base)
        own.push_back(children[i]);
    std::free(tree);
  }
  return own;
}

} // namespace

void NameOwnWindows(void* display, const std::set<std::uint32_t>& shown, const std::string& name) {
  auto* connection = static_cast<xcb_connection_t*>(display);
  if (!connection) return;
  // A set, so a shown window that is still a child of the root is handled once.
  std::set<xcb_window_t> all(shown.begin(), shown.end());
  for (xcb_window_t window : OwnRootChildren(connection))
    all.insert(window);

  // WM_CLASS holds the instance name and the class name, each ended by a zero byte.
  const std::string wmClass = name + '\0' + name + '\0';
  const xcb_atom_t names[] = {XCB_ATOM_WM_NAME, XCB_ATOM_WM_ICON_NAME,
                              Atom(connection, "_NET_WM_NAME"),
                              Atom(connection, "_NET_WM_ICON_NAME")};
  for (xcb_window_t window : all) {
    if (shown.contains(window)) {
      // The length counts both zero bytes: the name "ab" gives 6.
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS,
                          XCB_ATOM_STRING, 8, static_cast<uint32_t>(wmClass.size()),
                          wmClass.data());
    } else {
      // Deleting a property the window does not have has no effect, so nothing is checked first.
      for (xcb_atom_t property : names)
        if (property != XCB_ATOM_NONE) xcb_delete_property(connection, window, property);
      xcb_delete_property(connection, window, XCB_ATOM_WM_CLASS);
    }
  }
  // xcb buffers the requests; without the flush they could stay unsent.
  xcb_flush(connection);
}

} // namespace vandrel::platform
