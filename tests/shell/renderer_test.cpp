/*
 * Checks which OpenGL renderer strings count as drawing on the processor and which do not.
 */
#include "shell/renderer.h"

#include <gtest/gtest.h>

namespace velmoran::shell {
namespace {

TEST(SoftwareGlRenderer, TellsProcessorDriversFromGraphicsHardware) {
    struct Case {
        const char* renderer;
        bool software;
    };
    // The AMD row names LLVM and is still hardware, so matching "LLVM" alone would be wrong. An
    // empty name is not taken for software either.
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"Gallium 0.4 on llvmpipe (LLVM 3.4, 128 bits)", true},
        {"softpipe", true},
        {"Mesa DRI swrast", true},
        {"Software Rasterizer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_software_gl_renderer(c.renderer), c.software) << c.renderer;
}

}  // namespace
}  // namespace velmoran::shell
