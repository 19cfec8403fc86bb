/*
 * Looks the registry up in the current context on each call.
 */
#include "platform/ServiceRegistry.h"

#include "base/AppContext.h"

ServiceRegistry &singleton()
{
    return AppContext::current().part<ServiceRegistry>();
}
