// setStateInformation: whatever the host hands over, every parameter stays finite and in range and the
// instrument plays finite.
#include "FuzzSupport.h"

using namespace quelo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    initialise();
    auto& processor = preparedProcessor();
    processor.setStateInformation(data, (int) std::min<size_t>(size, 1 << 24));
    requireParametersValid(processor);
    requirePlaysFinite(processor);
    return 0;
}
