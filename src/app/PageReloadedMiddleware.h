#pragma once

#include "navigation/NavigationMiddleware.h"

// A named hook point on the signed-in routes and the login route. It overrides nothing, so
// it redirects nowhere and changes nothing about how those pages are built or disposed.
class PageReloadedMiddleware final : public NavigationMiddleware {};
