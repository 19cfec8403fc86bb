#include "platform/ServiceRegistry.h"

#include "model/AppContext.h"

ServiceRegistry &singleton()
{
    return AppContext::current().part<ServiceRegistry>();
}
