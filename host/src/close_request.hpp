// A close asked of the window from outside the page (the window manager's Close, Alt+F4, the
// task bar, a session that ends) goes to the page first: it asks about unsaved work, saves the
// window's geometry and then closes the window itself, as its own Close button does.
#pragma once

#include <gtk/gtk.h>

#include "host.hpp"

namespace dayloom::host {

// Keeps the main window open on a close request while a page listens for close requests, and
// tells the page instead. A page that has not taken the notice a few seconds after it was sent
// (its process hung or gone) cannot trap the user: the next request closes the window.
void routeCloseRequestsToPage(Host& host);

// Closes the window on the page's word; the request does not go back to the page.
void closeOnThePagesWord(GtkWindow* window);

}  // namespace dayloom::host
