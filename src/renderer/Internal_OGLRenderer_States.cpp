// The device's state records, texture units, lights and current colour: each
// set operation copies the caller's values into the device's record of that
// kind and issues them to OpenGL; each get operation copies the record back.

#include <GL/gl.h>

#include <algorithm>
#include <GL/glext.h>

#include "renderer/Internal_OGLRenderer.h"
#include "renderer/Renderer_AdapterInformation.h"
#include "renderer/Renderer_GLCodes.h"
#include "renderer/Renderer_Light.h"

namespace Renderer {

namespace {

// Every set operation routes its boolean through here, so a false value actively disables the
// capability rather than leaving whatever was enabled before.
void Enable(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

// OpenGL reads four consecutive floats starting at r, so each call that passes this pointer
// depends on Color holding its channels in order after r.
const float* Floats(const Math::Color& c) { return &c.r; }

}  // namespace

// The record is written before anything is issued, so GetMaterialState returns exactly the
// caller's values; both faces receive the same material.
void OGLRenderer::SetMaterialState(const Material& state) {
    *m_material = state;
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, Floats(state.ambient));
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, Floats(state.diffuse));
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, Floats(state.specular));
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Floats(state.emission));
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, state.shininess);
}

void OGLRenderer::SetNormalizeNormalsState(const NormalizeNormalsState& state) {
    *m_normalizeNormalsState = state;
    Enable(GL_NORMALIZE, state.enabled);
}

void OGLRenderer::SetLightingState(const LightingState& state) {
    *m_lightingState = state;
    Enable(GL_LIGHTING, state.enabled);
    // The flag goes to OpenGL as 1.0 or 0.0 because the light model takes it as a float.
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, state.localViewer ? 1.0f : 0.0f);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, Floats(state.globalAmbient));
}

// Unit 0 is always selectable; any other unit is used only with multitexturing and a count above
// it. With a count of 4, unit 3 activates GL_TEXTURE0 + 3; with a count of 2, unit 3 falls back to
// recording unit 0, so that unit's state is applied there.
void OGLRenderer::SelectTextureUnitForState(int32_t unit) {
    if (unit == 0) {
        m_currentTextureUnit = 0;
        if (m_multitexture && m_textureUnitCount >= 1 && Ext::ActiveTextureARB) Ext::ActiveTextureARB(GL_TEXTURE0);
        return;
    }
    if (m_multitexture && m_textureUnitCount > unit) {
        m_currentTextureUnit = unit;
        if (Ext::ActiveTextureARB) Ext::ActiveTextureARB(GL_TEXTURE0 + static_cast<GLenum>(unit));
    } else {
        m_currentTextureUnit = 0;
    }
}

// Works on whichever unit SelectTextureUnitForState left current; with no texture in that slot
// nothing is issued, though the caller has already updated the record.
void OGLRenderer::ApplyTextureUnitState(const TexturingState& state) {
    ITexture* texture = m_textures[m_currentTextureUnit].Get();
    if (!texture) return;
    const GLenum target = state.oneDimensional ? GL_TEXTURE_1D : GL_TEXTURE_2D;
    uint32_t magnification = 0, minification = 0;
    // The texture's mipmap presence is passed in so the conversion can choose a minification
    // filter that the texture can actually use.
    TextureFilterToGL(state.filter, texture->HasMipmaps(), magnification, minification);
    Enable(target, state.enabled);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(magnification));
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(minification));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLint(EnvironmentModeToGL(state.environmentMode)));
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GLint(WrapModeToGL(state.wrapS)));
    // A one-dimensional target has only the S coordinate, so T wrapping is set for 2D textures
    // alone.
    if (target == GL_TEXTURE_2D) glTexParameteri(target, GL_TEXTURE_WRAP_T, GLint(WrapModeToGL(state.wrapT)));
    // For 2D textures, eye-linear generation with identity planes makes s, t, r and q equal the
    // eye-space x, y, z and w of each vertex.
    if (state.textureGeneration && target == GL_TEXTURE_2D) {
        static const GLenum kCoordinates[4] = {GL_S, GL_T, GL_R, GL_Q};
        static const GLenum kGeneration[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q};
        static const float kPlanes[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        for (GLenum g : kGeneration) glEnable(g);
        for (int i = 0; i < 4; ++i) glTexGenfv(kCoordinates[i], GL_EYE_PLANE, kPlanes[i]);
        for (GLenum c : kCoordinates) glTexGeni(c, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
    } else if (state.textureGeneration) {
        const float plane[4] = {m_textureGenPlane.x, m_textureGenPlane.y, m_textureGenPlane.z, m_textureGenPlane.w};
        glEnable(GL_TEXTURE_GEN_S);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, plane);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
    } else if (target == GL_TEXTURE_2D) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
        glDisable(GL_TEXTURE_GEN_Q);
    } else {
        glDisable(GL_TEXTURE_GEN_S);
    }
}

// Each expansion defines a set/get pair for one unit. The set must select the unit before
// applying, because ApplyTextureUnitState reads m_currentTextureUnit to find its texture.
#define RENDERER_TEXTURE_UNIT_STATE(N)                                               \
    void OGLRenderer::SetTextureUnit##N##State(const TextureUnit##N##State& state) { \
        *m_textureUnit##N##State = state;                                            \
        SelectTextureUnitForState(N);                                                \
        ApplyTextureUnitState(state);                                                \
    }                                                                                \
    void OGLRenderer::GetTextureUnit##N##State(TextureUnit##N##State& state) { state = *m_textureUnit##N##State; }

// Units 0 to 7 each get their own record and accessor pair.
RENDERER_TEXTURE_UNIT_STATE(0)
RENDERER_TEXTURE_UNIT_STATE(1)
RENDERER_TEXTURE_UNIT_STATE(2)
RENDERER_TEXTURE_UNIT_STATE(3)
RENDERER_TEXTURE_UNIT_STATE(4)
RENDERER_TEXTURE_UNIT_STATE(5)
RENDERER_TEXTURE_UNIT_STATE(6)
RENDERER_TEXTURE_UNIT_STATE(7)
#undef RENDERER_TEXTURE_UNIT_STATE

void OGLRenderer::SetLineState(const LineState& state) {
    *m_lineState = state;
    glLineWidth(state.width);
}

void OGLRenderer::SetPointState(const PointState& state) {
    *m_pointState = state;
    glPointSize(state.size);
}

void OGLRenderer::SetDitheringState(const DitheringState& state) {
    *m_ditheringState = state;
    Enable(GL_DITHER, state.enabled);
}

void OGLRenderer::SetTriangleOffsetState(const TriangleOffsetState& state) {
    *m_triangleOffsetState = state;
    Enable(GL_POLYGON_OFFSET_FILL, state.enabled);
    // Only filled polygons are offset; polygons drawn as lines or points under SetFillingState are
    // not.
    glPolygonOffset(state.factor, state.units);
}

void OGLRenderer::SetStencilBufferState(const StencilBufferState& state) {
    *m_stencilBufferState = state;
    Enable(GL_STENCIL_TEST, state.enabled);
    // The write mask is independent of the test: it limits which stencil bits any stencil write,
    // including a clear, may change.
    glStencilMask(state.writeMask);
    glStencilFunc(CompareFunctionToGL(state.compareFunction), state.reference, state.compareMask);
    // The three operations follow glStencilOp's order: stencil fail, depth fail, then both
    // passing.
    glStencilOp(StencilOperationToGL(state.failOperation), StencilOperationToGL(state.depthFailOperation),
                StencilOperationToGL(state.passOperation));
}

void OGLRenderer::SetDepthBufferState(const DepthBufferState& state) {
    *m_depthBufferState = state;
    Enable(GL_DEPTH_TEST, state.test);
    // While the test is disabled, OpenGL writes no depth either, whatever the mask says.
    glDepthMask(state.write ? GL_TRUE : GL_FALSE);
    glDepthFunc(CompareFunctionToGL(state.compareFunction));
}

void OGLRenderer::SetShadingState(const ShadingState& state) {
    *m_shadingState = state;
    glShadeModel(ShadingModeToGL(state.mode));
}

void OGLRenderer::SetFillingState(const FillingState& state) {
    *m_fillingState = state;
    glPolygonMode(GL_FRONT_AND_BACK, FillModeToGL(state.mode));
}

void OGLRenderer::SetFogState(const FogState& state) {
    *m_fogState = state;
    Enable(GL_FOG, state.enabled);
    // Density and start/end are all issued whatever the mode is, so a later change of mode finds
    // matching parameters already in place.
    glFogi(GL_FOG_MODE, GLint(FogModeToGL(state.mode)));
    glFogfv(GL_FOG_COLOR, Floats(state.color));
    glFogf(GL_FOG_DENSITY, state.density);
    glFogf(GL_FOG_START, state.start);
    glFogf(GL_FOG_END, state.end);
}

void OGLRenderer::SetCullingState(const CullingState& state) {
    *m_cullingState = state;
    Enable(GL_CULL_FACE, state.enabled);
    glCullFace(CullFaceToGL(state.face));
}

void OGLRenderer::SetAlphaTestingState(const AlphaTestingState& state) {
    *m_alphaTestingState = state;
    Enable(GL_ALPHA_TEST, state.enabled);
    glAlphaFunc(CompareFunctionToGL(state.compareFunction), state.reference);
}

void OGLRenderer::SetAlphaBlendingState(const AlphaBlendingState& state) {
    *m_alphaBlendingState = state;
    Enable(GL_BLEND, state.enabled);
    glBlendFunc(BlendFactorToGL(state.sourceFactor), BlendFactorToGL(state.destinationFactor));
}

// The scissor is not issued directly because a scaled window needs it mapped to window pixels
// first.
void OGLRenderer::SetScissorState(const ScissorState& state) {
    *m_scissorState = state;
    ApplyScissor();
}

// With an identity fit the caller's rectangle is used as is; otherwise it is mapped into the
// window and intersected with the shown frame.
void OGLRenderer::ApplyScissor() {
    const ScissorState& state = *m_scissorState;
    if (m_fit.IsIdentity()) {
        Enable(GL_SCISSOR_TEST, state.enabled);
        glScissor(state.x, state.y, state.width, state.height);
        return;
    }
    // In a scaled window nothing is drawn on the bands: the test stays on,
    // kept to the frame at most.
    const OS::FrameRect shown = m_fit.GetShown();
    // A disabled scissor becomes the whole shown frame, which keeps drawing off the bands.
    OS::FrameRect area = shown;
    if (state.enabled) {
        const OS::FrameRect asked = m_fit.ToArea({state.x, state.y, state.width, state.height});
        // For example, with shown {80,0,640,480} and a mapped request {40,10,200,100}, the bounds
        // become x0 80, y0 10, x1 240 and y1 110, giving {80,10,160,100}.
        const int64_t x0 = std::max<int64_t>(asked.x, shown.x), y0 = std::max<int64_t>(asked.y, shown.y);
        // The sums are done in 64 bits so that a position plus a size near the int32 limit cannot
        // wrap.
        const int64_t x1 = std::min<int64_t>(int64_t{asked.x} + asked.width, int64_t{shown.x} + shown.width);
        const int64_t y1 = std::min<int64_t>(int64_t{asked.y} + asked.height, int64_t{shown.y} + shown.height);
        // Rectangles that do not overlap give a negative extent, which is clamped to zero so that
        // nothing passes the test.
        area = {static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(std::max<int64_t>(x1 - x0, 0)),
                static_cast<int32_t>(std::max<int64_t>(y1 - y0, 0))};
    }
    Enable(GL_SCISSOR_TEST, true);
    glScissor(area.x, area.y, area.width, area.height);
}

void OGLRenderer::SetColorMaskState(const ColorMaskState& state) {
    *m_colorMaskState = state;
    glColorMask(state.red, state.green, state.blue, state.alpha);
}

// Each getter copies the record rather than querying OpenGL, so it returns what was last set even
// where the set issued nothing.
void OGLRenderer::GetMaterialState(Material& state) { state = *m_material; }
void OGLRenderer::GetNormalizeNormalsState(NormalizeNormalsState& state) { state = *m_normalizeNormalsState; }
void OGLRenderer::GetLightingState(LightingState& state) { state = *m_lightingState; }
void OGLRenderer::GetLineState(LineState& state) { state = *m_lineState; }
void OGLRenderer::GetPointState(PointState& state) { state = *m_pointState; }
void OGLRenderer::GetDitheringState(DitheringState& state) { state = *m_ditheringState; }
void OGLRenderer::GetTriangleOffsetState(TriangleOffsetState& state) { state = *m_triangleOffsetState; }
void OGLRenderer::GetStencilBufferState(StencilBufferState& state) { state = *m_stencilBufferState; }
void OGLRenderer::GetDepthBufferState(DepthBufferState& state) { state = *m_depthBufferState; }
void OGLRenderer::GetShadingState(ShadingState& state) { state = *m_shadingState; }
void OGLRenderer::GetFillingState(FillingState& state) { state = *m_fillingState; }
void OGLRenderer::GetFogState(FogState& state) { state = *m_fogState; }
void OGLRenderer::GetCullingState(CullingState& state) { state = *m_cullingState; }
void OGLRenderer::GetAlphaTestingState(AlphaTestingState& state) { state = *m_alphaTestingState; }
void OGLRenderer::GetAlphaBlendingState(AlphaBlendingState& state) { state = *m_alphaBlendingState; }
void OGLRenderer::GetScissorState(ScissorState& state) { state = *m_scissorState; }
void OGLRenderer::GetColorMaskState(ColorMaskState& state) { state = *m_colorMaskState; }

void OGLRenderer::ReleaseTextures() {
    // Only the slots are released; the textures bound in OpenGL stay bound.
    for (Core::SmartPointer<ITexture>& texture : m_textures) texture.Release();
}

void OGLRenderer::SetTexture(int32_t unit, Core::SmartPointer<ITexture> texture) {
    // The unit is selected first so that the bind below affects that unit's target.
    SelectTextureUnit(unit);
    if (unit < 0 || unit >= TEXTURE_UNIT_SLOTS) return;
    m_textures[unit] = texture;
    if (texture) {
        // A type of 1 binds as 2D; any other type binds as 1D.
        glBindTexture(texture->GetType() == 1 ? GL_TEXTURE_2D : GL_TEXTURE_1D, texture->GetHandle());
    } else {
        // With no texture, both targets are unbound because the type of the previous texture is
        // not known here.
        glBindTexture(GL_TEXTURE_1D, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
}

Core::SmartPointer<ITexture> OGLRenderer::GetTexture(int32_t unit) {
    // A unit outside the slots yields an empty pointer rather than reading past the array.
    if (unit < 0 || unit >= TEXTURE_UNIT_SLOTS) return Core::SmartPointer<ITexture>();
    return m_textures[unit];
}

void OGLRenderer::SetLight(int32_t index, Core::SmartPointer<Light> light) {
    if (index < 0 || index >= LIGHT_SLOTS) return;
    // The light is stored even when the conversion below fails, while OpenGL is updated only on
    // success, so GetLight can return a light that was never issued.
    m_lights[index] = light;
    LightParameters parameters;
    if (LightParameters::FromLight(light.Get(), parameters)) ApplyLight(index, parameters);
}

Core::SmartPointer<Light> OGLRenderer::GetLight(int32_t index) {
    if (index < 0 || index >= LIGHT_SLOTS) return Core::SmartPointer<Light>();
    return m_lights[index];
}

void OGLRenderer::ApplyLight(int32_t index, const LightParameters& p) {
    const GLenum light = LightIndexToGL(index);
    // A zero from LightIndexToGL means there is no OpenGL light for this index, and nothing is
    // issued.
    if (light == 0) return;
    Enable(light, p.enabled);
    glLightfv(light, GL_AMBIENT, Floats(p.ambient));
    glLightfv(light, GL_DIFFUSE, Floats(p.diffuse));
    glLightfv(light, GL_SPECULAR, Floats(p.specular));
    // A w of 0 makes OpenGL treat the position as a direction toward the light, hence the
    // negation: a direction of (0,-1,0) gives the position (0,1,0,0). OpenGL ignores spot and
    // attenuation settings for such lights, so the method returns early.
    if (p.kind == LightParameters::kDirectional) {
        const float position[4] = {-p.direction.x, -p.direction.y, -p.direction.z, 0.0f};
        glLightfv(light, GL_POSITION, position);
        return;
    }
    // A w of 1 places a positional light.
    const float position[4] = {p.position.x, p.position.y, p.position.z, 1.0f};
    glLightfv(light, GL_POSITION, position);
    if (p.kind == LightParameters::kPoint) {
        // A cutoff of 180 is OpenGL's value for a light that shines in all directions.
        glLightf(light, GL_SPOT_CUTOFF, 180.0f);
    } else {
        const float direction[3] = {p.direction.x, p.direction.y, p.direction.z};
        glLightf(light, GL_SPOT_CUTOFF, p.spotCutoff);
        glLightfv(light, GL_SPOT_DIRECTION, direction);
        // The exponent and the attenuations are single floats, passed by address through the
        // vector form.
        glLightfv(light, GL_SPOT_EXPONENT, &p.spotExponent);
    }
    glLightfv(light, GL_CONSTANT_ATTENUATION, &p.constantAttenuation);
    glLightfv(light, GL_LINEAR_ATTENUATION, &p.linearAttenuation);
    glLightfv(light, GL_QUADRATIC_ATTENUATION, &p.quadraticAttenuation);
}

}  // namespace Renderer
