#include "platform/ServiceRegistry.h"

ServiceRegistry &singleton()
{
    static ServiceRegistry registry;
    return registry;
}
