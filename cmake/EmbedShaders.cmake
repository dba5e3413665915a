# Writes OUTPUT, a C++ unit that holds every shader file of SHADER_DIR (*.vert, *.frag) as a string
# the renderer looks up by file name (GlShaderSources.h). Run at build time by the backends library.
file(GLOB shader_files "${SHADER_DIR}/*.vert" "${SHADER_DIR}/*.frag")
list(SORT shader_files)
set(entries "")
foreach(shader IN LISTS shader_files)
  file(READ "${shader}" text)
  get_filename_component(name "${shader}" NAME)
  string(APPEND entries "    {\"${name}\", R\"glsl(${text})glsl\"},\n")
endforeach()
set(unit "// Generated from ${SHADER_DIR} by cmake/EmbedShaders.cmake; edit the shader files instead.
#include \"platform/render/gl/GlShaderSources.h\"

namespace platform {

namespace {

struct Embedded {
    std::string_view file;
    std::string_view text;
};

const Embedded kShaders[] = {
${entries}};

}  // namespace

std::string_view GlShaderSource(std::string_view file) {
    for (const Embedded& shader : kShaders)
        if (shader.file == file) return shader.text;
    return {};
}

}  // namespace platform
")
file(WRITE "${OUTPUT}.new" "${unit}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
