/*
 * Keeps a stack of nested clip rectangles while one GUI event is handled, and rewrites the event's
 * mouse values into the space of the innermost one. BeginOnGUI must come first: it saves the
 * absolute mouse position and lays down the base clip. Push, Pop and SetMatrix then reapply the
 * top clip, which on repaint also sets up the device projection. EndOnGUI gives the event its
 * absolute mouse values back.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// (x, y, 0, 1) through the full matrix, divided by w; (0, 0) when w is about zero.
Vector2f ProjectPoint(const Matrix4x4f& m, float x, float y)
{
    const float px = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3);
    const float py = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3);
    const float pw = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 3);
    if (std::fabs(pw) > 1e-7f)
        return Vector2f(px / pw, py / pw);
    return Vector2f(0.0f, 0.0f);
}

// Left and top edges count as inside, right and bottom do not, so two adjoining rectangles never
// both claim a point and an empty one contains none.
bool Contains(const Rectf& r, const Vector2f& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// The offset of 10000 cancels the origin of -10000, so coordinates directly inside the base clip
// equal absolute ones: a pushed x of 20 becomes 20 - 10000 + 10000 = 20.
const GUIClip kBaseClip = {Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f), Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f),
                           Vector2f(10000.0f, 10000.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)};

// A clip's size cut to an integer, a negative one 0: past the int range the largest int, NaN 0.
int ClipSize(float size)
{
    return std::max(TruncateToIntSaturated(size + 0.5f), 0);
}
} // namespace

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    m_AbsoluteMousePosition = event.mousePosition;
    // The previous position is saved as well, because deltas are later derived from two converted
    // positions.
    m_AbsoluteLastMousePosition = event.mousePosition - event.delta;
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_GUIClips.clear();
    m_GUIClips.push_back(kBaseClip);
    Apply(event, m_GUIClips.back());
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    // Ignored and used events are exempt from the balance check. Entries left over from unbalanced
    // pushes stay until the next BeginOnGUI clears the stack.
    if (m_GUIClips.size() != 1 && event.type != InputEvent::kIgnore && event.type != InputEvent::kUsed)
    {
        if (m_GUIClips.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_GUIClips.empty())
        m_GUIClips.pop_back();
    event.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
    event.mousePosition = m_AbsoluteMousePosition;
}

// Turns a rectangle in the parent's content space into an absolute one cut to the parent. Example
// on x: parent at 100 with scroll -30, pushed x 10 and width 50 give 80 to 130; the cut moves x to
// 100, adds -20 to the scroll offset and leaves a width of 30.
void GUIClipState::Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset,
                        bool resetOffset)
{
    if (m_GUIClips.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClip& parent = m_GUIClips.back();
    float x = screenRect.x + parent.m_PhysicalRect.x + parent.m_ScrollOffset.x;
    float y = screenRect.y + parent.m_PhysicalRect.y + parent.m_ScrollOffset.y;
    float xMax = x + screenRect.width;
    float yMax = y + screenRect.height;
    // Cutting the left or top edge moves the scroll offset, so the content stays where it was.
    if (x < parent.m_PhysicalRect.x)
    {
        scrollOffset.x += x - parent.m_PhysicalRect.x;
        x = parent.m_PhysicalRect.x;
    }
    if (y < parent.m_PhysicalRect.y)
    {
        scrollOffset.y += y - parent.m_PhysicalRect.y;
        y = parent.m_PhysicalRect.y;
    }
    xMax = std::min(xMax, parent.m_PhysicalRect.x + parent.m_PhysicalRect.width);
    yMax = std::min(yMax, parent.m_PhysicalRect.y + parent.m_PhysicalRect.height);

    GUIClip clip;
    // A rectangle wholly outside the parent ends with its far edge before its near one; the max
    // turns that into size 0 instead of a negative size.
    clip.m_PhysicalRect = Rectf(x, y, std::max(xMax, x) - x, std::max(yMax, y) - y);
    clip.m_ScreenRect = screenRect;
    clip.m_ScrollOffset = scrollOffset;
    clip.m_GlobalScrollOffset = scrollOffset + parent.m_GlobalScrollOffset;
    clip.m_RenderOffset = resetOffset ? Vector2f(x + scrollOffset.x + renderOffset.x, y + scrollOffset.y + renderOffset.y)
                                      : parent.m_RenderOffset + renderOffset;
    // parent refers to an element of m_GUIClips, and growing the array may move it, so every read
    // of parent has to come before this call.
    m_GUIClips.push_back(clip);
    Apply(event, m_GUIClips.back());
}

void GUIClipState::Pop(InputEvent& event)
{
    // The base clip is never popped here; EndOnGUI removes it.
    if (m_GUIClips.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_GUIClips.pop_back();
    Apply(event, m_GUIClips.back());
}

// Undoes the GUI matrix, then the clip's origin and scroll. Example: absolute x 115 with an
// identity matrix, origin 100 and scroll -20 gives 115 - 100 + 20 = 35.
Vector2f GUIClipState::Clip(const Vector2f& absolutePos) const
{
    if (m_GUIClips.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClip& top = m_GUIClips.back();
    const Vector2f p = ProjectPoint(m_InverseMatrix, absolutePos.x, absolutePos.y);
    return Vector2f(p.x - top.m_PhysicalRect.x - top.m_ScrollOffset.x, p.y - top.m_PhysicalRect.y - top.m_ScrollOffset.y);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // Inverting into a local first means a rejected matrix leaves both stored matrices as they
    // were, still matching each other.
    Matrix4x4f inverse;
    if (!InvertMatrix4x4_Full(matrix.GetPtr(), inverse.GetPtr()))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = matrix;
    m_InverseMatrix = inverse;
    if (!m_GUIClips.empty())
        Apply(event, m_GUIClips.back());
}

void GUIClipState::CalculateMouseValues(InputEvent& event)
{
    if (m_GUIClips.empty())
        return;
    // Starts from the saved absolute position every time, so nested pushes and pops do not pile up
    // conversions.
    event.mousePosition = Clip(m_AbsoluteMousePosition);
    // The inside test uses the position before origin and scroll are subtracted, because
    // m_PhysicalRect is in that space.
    const Vector2f mouse = ProjectPoint(m_InverseMatrix, m_AbsoluteMousePosition.x, m_AbsoluteMousePosition.y);
    m_MouseInsideClip = Contains(m_GUIClips.back().m_PhysicalRect, mouse) ? 1 : 0;
    // A scroll-wheel event's delta is the wheel's.
    if (event.type != InputEvent::kScrollWheel)
        event.delta = event.mousePosition - Clip(m_AbsoluteLastMousePosition);
}

void GUIClipState::Apply(InputEvent& event, const GUIClip& clip)
{
    CalculateMouseValues(event);
    // In content coordinates: a scroll offset of -30 makes the visible part start at 30.
    m_VisibleRect = Rectf(-clip.m_ScrollOffset.x, -clip.m_ScrollOffset.y, clip.m_PhysicalRect.width, clip.m_PhysicalRect.height);
    if (event.type != InputEvent::kRepaint)
        return;

    const float sx = 1.0f, sy = 1.0f;
    const float x0 = std::floor(clip.m_PhysicalRect.x - clip.m_RenderOffset.x + 0.5f);
    const float y0 = std::floor(clip.m_PhysicalRect.y - clip.m_RenderOffset.y + 0.5f);
    const int w = ClipSize(clip.m_PhysicalRect.width);
    const int h = ClipSize(clip.m_PhysicalRect.height);

    float targetWidth, targetHeight;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        targetWidth = float(active->GetDataWidth());
        targetHeight = float(active->GetDataHeight());
    }
    else
    {
        targetWidth = float(GetScreenManager().GetWidth());
        targetHeight = float(GetScreenManager().GetHeight());
    }
    // No target to draw on (a screen not sized yet): no projection rather than a NaN one.
    if (targetWidth <= 0.0f || targetHeight <= 0.0f)
        return;
    const float kx = sx * float(w) / targetWidth;
    const float ky = sy * float(h) / targetHeight;

    const Vector2f p1 = ProjectPoint(m_Matrix, x0, y0);
    // Only the scale and translation elements are written, so the rest relies on a
    // default-constructed matrix being identity.
    Matrix4x4f t;
    t.Get(0, 0) = kx;
    t.Get(1, 1) = ky;
    t.Get(0, 3) = p1.x * kx;
    t.Get(1, 3) = p1.y * ky;

    SetGLViewport(Rectf(0.0f, 0.0f, targetWidth, targetHeight));
    const Vector2f p2 = ProjectPoint(m_Matrix, -clip.m_ScrollOffset.x, -clip.m_ScrollOffset.y);
    Matrix4x4f m;
    MultiplyMatrices4x4(&t, &m_Matrix, &m);
    // Bottom is passed larger than top, which makes y grow downwards as in GUI coordinates.
    LoadPixelMatrix(p2.x * kx, p2.x * kx + std::floor(clip.m_PhysicalRect.width + 0.5f),
                    p2.y * ky + std::floor(clip.m_PhysicalRect.height + 0.5f), p2.y * ky, m);
    GUIStyle::SetGUIClipRect(m_VisibleRect);
}

void GUIClipState::LoadPixelMatrix(float left, float right, float bottom, float top, const Matrix4x4f& matrix)
{
    Matrix4x4f pixel;
    CalcPixelMatrix(Rectf(left, bottom, right - left, top - bottom), pixel);
    Matrix4x4f projection;
    MultiplyMatrices4x4(&pixel, &matrix, &projection);
    // Adjusts the finished product, so the offset also covers the GUI matrix.
    ApplyTexelOffsetsToPixelMatrix(true, projection);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    // Everything is already in the projection; a view matrix left by earlier rendering would move
    // the GUI.
    const Matrix4x4f identity;
    device.SetViewMatrix(identity.GetPtr());
}
