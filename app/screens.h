#pragma once
// The composition of the screens: which page each tab, quick link and route
// opens. Only the application level knows every feature's screens.

#include "features/main/presentation/pages/main_tab_pages.h"

struct HomeDestinations;

// The application's tab pages and the settings page above them.
MainTabPages defaultMainTabPages();

// Where the dashboard's quick links and settings button lead: the one place
// a new screen is wired to its link.
HomeDestinations homeDestinations();
