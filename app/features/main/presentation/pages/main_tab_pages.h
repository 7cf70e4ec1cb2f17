#pragma once

#include "core/utils/session_status.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

// The pages the main layout shows, as factories, so each screen plugs in
// here and tests can put their own pages in.
//
// A tab page is created by its factory the first time its tab is opened and
// owned by the layout. The layout gives it its identity key as the property
// "pageKey" ("home_0", "students_2", ...); when the key changes the page is
// deleted and a fresh one is made, so a page keeps its Bloc as a member and
// closes it in its destructor. Pages that refresh on returning to the
// foreground (dashboard, installments) create a ResumeObserver.
//
// `settings` is pushed on the root navigator above the layout; it closes
// itself by removing itself from that navigator.
struct MainTabPages {
    using Factory = std::function<QWidget*()>;

    std::array<Factory, 4> tabs; // dashboard, students, installments, statistics
    Factory settings;
    // Who is signed in and whether the server is reachable: the sidebar and
    // the phone header show it (none in tests that do not need it).
    QPointer<SessionStatus> status;
};
