#pragma once
// The GUI's clip stack and matrix. Every push cuts the new rectangle to its parent (moving the
// scroll offset when the left or top edge is cut, so the content stays put); after every change the
// event's mouse is expressed in the top clip's local coordinates; on repaints the device projection
// maps those coordinates onto the target and the style code clips drawing to the visible rectangle.

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

struct InputEvent;

struct GUIClip
{
    Rectf m_PhysicalRect;
    Rectf m_ScreenRect;
    Vector2f m_ScrollOffset;
    Vector2f m_GlobalScrollOffset;
    Vector2f m_RenderOffset;
};

class GUIClipState
{
public:
    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    // After a script's OnGUI threw.
    void EndThroughException() { m_GUIClips.clear(); }

    void Push(InputEvent& event, const Rectf& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);

    // The absolute point in the top clip's local coordinates; (0, 0) with an empty stack.
    Vector2f Clip(const Vector2f& absolutePos) const;
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }
    void CalculateMouseValues(InputEvent& event);

    // Projection = pixel matrix of the rectangle × matrix (texel offsets applied), view identity.
    static void LoadPixelMatrix(float left, float right, float bottom, float top, const Matrix4x4f& matrix);

    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    int GetMouseInsideClip() const { return m_MouseInsideClip; }
    int GetCount() const { return int(m_GUIClips.size()); }
    const GUIClip* GetTopClip() const { return m_GUIClips.empty() ? nullptr : &m_GUIClips.back(); }

private:
    void Apply(InputEvent& event, const GUIClip& clip);

    std::vector<GUIClip> m_GUIClips;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    Rectf m_VisibleRect;
    int m_MouseInsideClip = 0;
};
