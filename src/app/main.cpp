#include "app/EntryPoint.h"
#include "platform/NativePlatform.h"

// The tool on the machine it runs on.
int main(int argc, char* argv[])
{
    platform::NativePlatform native;
    platform::install(&native);
    return telquinMain(argc, argv);
}
