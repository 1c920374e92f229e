#pragma once
// Whether the web view may draw with the graphics processor. With an OpenGL that the processor only
// emulates (Mesa's llvmpipe and kin), the web engine's GPU painting is slow and its painting threads
// have crashed the web process inside the software rasteriser; the view then paints without
// compositing instead.

#include <string_view>

namespace velmoran::shell {

/** True for the renderer text (GL_RENDERER) of an OpenGL that runs on the processor. */
bool is_software_gl_renderer(std::string_view renderer);

/**
 * The page script that tells the interface how the view paints: `data-compositing` "on" or "off" on the
 * root element. Without compositing every animation frame repaints the whole view, so the interface
 * keeps its decorative animations still there.
 */
const char* compositing_script(bool composited);

}  // namespace velmoran::shell
