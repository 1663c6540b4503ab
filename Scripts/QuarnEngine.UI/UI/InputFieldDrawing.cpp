// The input field's label and draw window, its caret and selection geometry, the caret blink and
// hit testing.
#include <algorithm>
#include <cmath>

#include "Platform/Oxbind/Coroutine.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine.UI/UI/InputField.h"
#include "Scripts/QuarnEngine.UI/UI/Internal/InputFieldPlatform.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutElement.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Coroutine.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Plane.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Screen.h"
#include "Scripts/QuarnEngine/TextGenerator.h"
#include "Scripts/QuarnEngine/Time.h"

using Oxbind::Ref;
using namespace QuarnEngine;
using namespace QuarnEngine::UI;
using VertexList = System::Collections::Generic::List<UIVertex>;

namespace
{
// Asks the engine's own equality operator instead of comparing references, so whatever that
// operator counts as null is treated as missing here too.
bool IsNone(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Equality(object, nullptr);
}
} // namespace

// ---- Label and draw window ------------------------------------------------------------------------

void InputField::UpdateLabel()
{
    // Builds the displayed text in steps: insert the composition at the caret, mask it for
    // passwords, lay out all of it, choose the slice that contains the caret, then hand that slice
    // to the Text. Without a Text or a font there is nothing to measure with, so the label stays
    // as it is.
    if (IsNone(m_TextComponent) || IsNone(m_TextComponent->get_font()))
        return;
    const std::u16string current = Chars();
    const std::u16string_view composition = Input::get_compositionString()->View();
    std::u16string full;
    if (!composition.empty())
    {
        // substr throws when its start lies past the end, so a caret left over from longer text is
        // pulled back first. With the text "abcd", caret 2 and composition "xy", the label becomes
        // "abxycd" while m_Text stays "abcd".
        const size_t caret = size_t(std::clamp(m_CaretPosition, 0, int32_t(current.size())));
        full = current.substr(0, caret) + std::u16string(composition) + current.substr(caret);
    }
    else
    {
        full = current;
    }
    // One mask character per UTF-16 unit keeps every index valid; a character made of a surrogate
    // pair therefore shows as two marks.
    std::u16string processed = m_InputType == InputType::Password ? std::u16string(full.size(), m_AsteriskChar) : full;
    if (!IsNone(m_Placeholder))
        m_Placeholder->set_enabled(full.empty());
    if (!m_AllowInput)
    {
        // Without focus the window is first reset to the whole text, dropping the scroll position
        // left from editing. The fitting step below then trims it to the rectangle.
        m_DrawStart = 0;
        m_DrawEnd = m_Text->get_Length();
    }
    // Empty text skips the measuring and keeps the old window. GenerateCursor copes with that by
    // raising a negative relative caret position to zero.
    if (!full.empty())
    {
        const Vector2 extents = m_TextComponent->get_rectTransform()->get_rect().get_size();
        TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(extents);
        // Characters beyond the rectangle are needed as well, because the window search adds up
        // the widths of text that does not fit.
        settings.generateOutOfBounds = true;
        // The complete processed text goes in, not the slice, so that character i of this
        // generator is character i of the displayed text.
        get_cachedInputTextGenerator()->Populate(System::String::NewUtf16(processed), settings);
        SetDrawRangeToContainCaretPosition(get_cachedInputTextGenerator(), get_caretSelectPos(), m_DrawStart, m_DrawEnd);
        // The window can still reach past the string, for example after text was deleted. Keeping
        // start within the string and end at or after start stops the length below from going
        // negative, which would turn into a huge size_t.
        const int32_t start = std::clamp(m_DrawStart, 0, int32_t(processed.size()));
        const int32_t end = std::clamp(std::min(m_DrawEnd, int32_t(processed.size())), start, int32_t(processed.size()));
        processed = processed.substr(size_t(start), size_t(end - start));
        // Restarts the blink, so the caret stays lit straight after typing or moving.
        SetCaretVisible();
    }
    m_TextComponent->set_text(System::String::NewUtf16(processed));
    MarkGeometryAsDirty();
}

// drawStart and drawEnd come in holding the previous window and go out holding the new one. If the
// caret lies before the old end, the start is kept where possible and the end is measured again;
// otherwise the window is rebuilt backwards from the caret.
void InputField::SetDrawRangeToContainCaretPosition(Ref<TextGenerator> gen, int32_t caretPos, int32_t& drawStart, int32_t& drawEnd)
{
    const Vector2 extents = gen->get_rectExtents().get_size();
    Ref<TextGenerator::CharacterList> characters = gen->get_characters();
    const int32_t visible = gen->get_characterCountVisible();
    if (!get_multiLine())
    {
        float width = extents.x;
        // Example with a width of 50, eight characters 10 wide and an old window of 0 to 5: caret
        // 3 keeps start 0. Five characters bring the width to exactly 0, the sixth makes it
        // negative, and the end stays 5.
        if (caretPos < drawEnd)
        {
            // The caret has moved out on the left, so it becomes the first visible character.
            if (drawStart > caretPos)
                drawStart = caretPos;
            drawEnd = visible;
            for (int32_t i = drawStart; i < visible; ++i)
            {
                width -= (*characters)[i].charWidth;
                if (width < 0.0f)
                {
                    drawEnd = i;
                    break;
                }
            }
        }
        else
        {
            // In the same example caret 7 sets the end to 7. Walking left, characters 6 down to 2
            // use up the width of 50 and character 1 no longer fits, so the window becomes 2 to 7.
            drawEnd = std::min(caretPos, visible);
            // Stays 0 when everything before the caret fits.
            drawStart = 0;
            for (int32_t i = drawEnd - 1; i >= 0; --i)
            {
                width -= (*characters)[i].charWidth;
                if (width < 0.0f)
                {
                    drawStart = i + 1;
                    break;
                }
            }
        }
        return;
    }
    Ref<TextGenerator::LineList> lines = gen->get_lines();
    const int32_t lineCount = lines->get_Count();
    const int32_t caretLine = DetermineCharacterLine(caretPos, gen);
    // Truncated; a height past the int range gives the nearest limit, NaN 0.
    int32_t height = Mathf::SaturateToInt(extents.y);
    if (caretPos < drawEnd)
    {
        // Scrolls up by whole lines, so the window starts at the beginning of the caret's line and
        // not at the caret.
        if (drawStart > caretPos)
            drawStart = GetLineStartPosition(gen, caretLine);
        int32_t startLine = DetermineCharacterLine(drawStart, gen);
        int32_t endLine = startLine;
        drawEnd = GetLineEndPosition(gen, endLine);
        // The first line is taken without a check, so at least one line is shown even in a
        // rectangle lower than a line.
        height -= (*lines)[endLine].height;
        while (true)
        {
            if (endLine < lineCount - 1)
            {
                endLine++;
                if (height < (*lines)[endLine].height)
                    break;
                drawEnd = GetLineEndPosition(gen, endLine);
                height -= (*lines)[endLine].height;
            }
            else if (startLine > 0)
            {
                startLine--;
                if (height < (*lines)[startLine].height)
                    break;
                drawStart = GetLineStartPosition(gen, startLine);
                height -= (*lines)[startLine].height;
            }
            else
            {
                break;
            }
        }
    }
    else
    {
        // The caret is at or past the old end, so its line becomes the last visible one and the
        // start moves up for as long as whole lines fit.
        drawEnd = GetLineEndPosition(gen, caretLine);
        // The lower bound also covers a generator without lines, where the caret line is -1 and
        // the loop does not run.
        for (int32_t i = caretLine; i >= 0 && i < lineCount; --i)
        {
            height -= (*lines)[i].height;
            if (height < 0)
                break;
            drawStart = GetLineStartPosition(gen, i);
        }
    }
}

int32_t InputField::DetermineCharacterLine(int32_t charPos, Ref<TextGenerator> generator)
{
    if (!get_multiLine())
        return 0;
    Ref<TextGenerator::LineList> lines = generator->get_lines();
    const int32_t lineCount = lines->get_Count();
    for (int32_t i = 0; i < lineCount - 1; ++i)
        if ((*lines)[i + 1].startCharIdx > charPos)
            return i;
    return lineCount - 1;
}

int32_t InputField::GetLineStartPosition(Ref<TextGenerator> gen, int32_t line)
{
    Ref<TextGenerator::LineList> lines = gen->get_lines();
    line = std::clamp(line, 0, lines->get_Count() - 1);
    return (*lines)[line].startCharIdx;
}

int32_t InputField::GetLineEndPosition(Ref<TextGenerator> gen, int32_t line)
{
    Ref<TextGenerator::LineList> lines = gen->get_lines();
    line = std::max(line, 0);
    if (line + 1 < lines->get_Count())
        return (*lines)[line + 1].startCharIdx;
    return gen->get_characterCountVisible();
}

float InputField::SumLineHeights(int32_t endLine, Ref<TextGenerator> generator)
{
    Ref<TextGenerator::LineList> lines = generator->get_lines();
    float height = 0.0f;
    for (int32_t i = 0; i < endLine && i < lines->get_Count(); ++i)
        height += float((*lines)[i].height);
    return height;
}

// ---- Geometry -----------------------------------------------------------------------------------------

void InputField::MarkGeometryAsDirty()
{
    // Vertices are not built here but when the registry calls Rebuild, so the label already has
    // its new string by then.
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement>(this));
}

void InputField::Rebuild(CanvasUpdate update)
{
    // The caret is measured from the Text's own generator, so the work waits for the late pass.
    if (update == CanvasUpdate::LatePreRender)
        UpdateGeometry();
}

void InputField::UpdateGeometry()
{
    // There the keyboard's own field shows the text and its caret.
    if (InputFieldPlatform::IsMobile() && !m_HideMobileInput)
        return;
    // The caret object is created on first use, because its parent and placement come from the
    // Text, which may not be assigned earlier.
    if (m_CachedInputRenderer == nullptr && !IsNone(m_TextComponent))
    {
        Ref<GameObject> caret = Oxbind::New<GameObject>(System::String::Concat(get_transform()->get_name(), System::String::New(" Input Caret")));
        // Keeps this runtime helper from being saved with the scene.
        caret->set_hideFlags(HideFlags::DontSave);
        caret->set_layer(get_gameObject()->get_layer());
        caretRectTrans = caret->AddComponent<RectTransform>();
        m_CachedInputRenderer = caret->AddComponent<CanvasRenderer>();
        m_CachedInputRenderer->SetMaterial(Graphic::get_defaultGraphicMaterial(), nullptr);
        // The caret object is a sibling of the Text, so a layout group on their parent would
        // otherwise reserve space for it.
        caret->AddComponent<LayoutElement>()->set_ignoreLayout(true);
        caret->get_transform()->SetParent(m_TextComponent->get_transform()->get_parent());
        // Earlier siblings are drawn first, which puts the highlight behind the letters.
        caret->get_transform()->SetAsFirstSibling();
        // Comes after SetParent because the copied local position and anchors are relative to the
        // parent, which the caret object now shares with the Text.
        AssignPositioningIfNeeded();
    }
    if (m_CachedInputRenderer == nullptr)
        return;
    // The list stays empty without focus or in the dark phase of the blink. An empty upload then
    // removes the quads drawn before.
    OnFillVBO(m_Vbo);
    if (m_Vbo->get_Count() == 0)
        m_CachedInputRenderer->SetVertices(Ref<Oxbind::Array<UIVertex>>(), 0);
    else
        m_CachedInputRenderer->SetVertices(m_Vbo->ToArray(), m_Vbo->get_Count());
    m_Vbo->Clear();
}

void InputField::AssignPositioningIfNeeded()
{
    // Gives the caret object the same placement as the Text, so vertices computed in the Text's
    // local space can be used unchanged.
    if (IsNone(m_TextComponent) || IsNone(caretRectTrans))
        return;
    Ref<RectTransform> text = m_TextComponent->get_rectTransform();
    // Compares first, so a transform that already matches is not written to and not marked as
    // changed.
    if (caretRectTrans->get_localPosition() != text->get_localPosition() || caretRectTrans->get_localRotation() != text->get_localRotation() ||
        caretRectTrans->get_localScale() != text->get_localScale() || caretRectTrans->get_anchorMin() != text->get_anchorMin() ||
        caretRectTrans->get_anchorMax() != text->get_anchorMax() || caretRectTrans->get_anchoredPosition() != text->get_anchoredPosition() ||
        caretRectTrans->get_sizeDelta() != text->get_sizeDelta() || caretRectTrans->get_pivot() != text->get_pivot())
    {
        caretRectTrans->set_localPosition(text->get_localPosition());
        caretRectTrans->set_localRotation(text->get_localRotation());
        caretRectTrans->set_localScale(text->get_localScale());
        // Anchors go in before the anchored position and the size delta, which are measured
        // relative to them.
        caretRectTrans->set_anchorMin(text->get_anchorMin());
        caretRectTrans->set_anchorMax(text->get_anchorMax());
        caretRectTrans->set_anchoredPosition(text->get_anchoredPosition());
        caretRectTrans->set_sizeDelta(text->get_sizeDelta());
        caretRectTrans->set_pivot(text->get_pivot());
    }
}

void InputField::OnFillVBO(Ref<VertexList> vbo)
{
    if (!get_isFocused())
        return;
    const Rect r = m_TextComponent->get_rectTransform()->get_rect();
    const Vector2 p = Text::GetTextAnchorPivot(m_TextComponent->get_alignment());
    // The point of the rectangle that the text alignment refers to; its shift under pixel
    // adjustment goes into the offset for the quads.
    const Vector2 reference(Mathf::Lerp(r.get_xMin(), r.get_xMax(), p.x), Mathf::Lerp(r.get_yMin(), r.get_yMax(), p.y));
    Vector2 offset = m_TextComponent->PixelAdjustPoint(reference) - reference + Vector2::Scale(Vector2(r.get_width(), r.get_height()), p);
    // Leaves just the distance to the nearest whole number, between -0.5 and 0.5: 10.3 becomes 0.3
    // and 10.7 becomes -0.3. The caret and highlight are thus nudged by half a unit at most.
    offset.x = offset.x - std::floor(0.5f + offset.x);
    offset.y = offset.y - std::floor(0.5f + offset.y);
    if (!get_hasSelection())
        GenerateCursor(vbo, offset);
    else
        GenerateHightlight(vbo, offset);
}

void InputField::CreateCursorVerts()
{
    m_CursorVerts = Oxbind::Array<UIVertex>::New(4);
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex vertex = UIVertex::simpleVert;
        vertex.color = Color32::op_Implicit(m_TextComponent->get_color());
        vertex.uv0 = Vector2(0.0f, 0.0f);
        (*m_CursorVerts)[i] = vertex;
    }
}

void InputField::GenerateCursor(Ref<VertexList> vbo, Vector2 roundingOffset)
{
    if (!m_CaretVisible)
        return;
    if (m_CursorVerts == nullptr)
        CreateCursorVerts();
    Ref<TextGenerator> gen = m_TextComponent->get_cachedTextGenerator();
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    float height = float(m_TextComponent->get_fontSize());
    // The best-fit size is in generator pixels and is divided down to local units, while the plain
    // font size is used as it is.
    if (m_TextComponent->get_resizeTextForBestFit())
        height = float(gen->get_fontSizeUsedForBestFit()) / pixelsPerUnit;
    // The Text's generator starts counting at the visible slice: caret 7 with a window starting at
    // 2 is its character 5. A caret left of the window is drawn at the window's start.
    const int32_t adjustedPos = std::max(0, get_caretPosition() - m_DrawStart);
    if (gen == nullptr)
        return;
    const Rect r = m_TextComponent->get_rectTransform()->get_rect();
    float x = 0.0f;
    Ref<TextGenerator::CharacterList> characters = gen->get_characters();
    // A caret behind the last visible character reads the entry that follows it, so equality with
    // the visible count is allowed. The test against the list size covers layouts without such an
    // entry.
    if (adjustedPos <= gen->get_characterCountVisible() && adjustedPos < characters->get_Count())
        x = (*characters)[adjustedPos].cursorPos.x;
    // Keeps the caret from being drawn beyond the right edge of the rectangle.
    x = std::min(x / pixelsPerUnit, r.get_xMax());
    // Local y grows upwards, so lines are counted down from the top edge.
    const float top = r.get_yMax() - SumLineHeights(DetermineCharacterLine(adjustedPos, gen), gen) / pixelsPerUnit;
    // A quad one unit wide, its corners running from bottom left through bottom right and top
    // right to top left.
    const Vector3 corners[4] = {Vector3(x, top - height, 0.0f), Vector3(x + 1.0f, top - height, 0.0f), Vector3(x + 1.0f, top, 0.0f),
                                Vector3(x, top, 0.0f)};
    const bool offsetNonZero = roundingOffset != Vector2(0.0f, 0.0f);
    for (int32_t i = 0; i < 4; ++i)
    {
        UIVertex vertex = (*m_CursorVerts)[i];
        vertex.position = corners[i];
        if (offsetNonZero)
        {
            vertex.position.x += roundingOffset.x;
            vertex.position.y += roundingOffset.y;
        }
        vbo->Add(vertex);
    }
    SetCompositionCursor(x, top);
}

void InputField::SetCompositionCursor(float x, float top)
{
    // Through the text's transform into screen pixels, whatever the canvas's scale or mode.
    const Vector3 world = m_TextComponent->get_rectTransform()->TransformPoint(Vector3(x, top, 0.0f));
    Ref<Canvas> canvas = m_TextComponent->get_canvas();
    Vector3 screen = world;
    // On an overlay canvas world coordinates already are screen pixels; a canvas with a camera
    // needs the projection.
    if (!IsNone(canvas) && canvas->get_renderMode() != RenderMode::ScreenSpaceOverlay && !IsNone(canvas->get_worldCamera()))
        screen = canvas->get_worldCamera()->WorldToScreenPoint(world);
    // Screen y counts from the bottom and the input method's from the top, so on a screen 1080
    // high a y of 200 becomes 880.
    Input::set_compositionCursorPos(Vector2(screen.x, float(Screen::get_height()) - screen.y));
}

void InputField::GenerateHightlight(Ref<VertexList> vbo, Vector2 roundingOffset)
{
    Ref<TextGenerator> gen = m_TextComponent->get_cachedTextGenerator();
    if (gen == nullptr)
        return;
    // Both ends become relative to the visible slice, and an end scrolled off to the left is moved
    // to the slice's start.
    int32_t start = std::max(0, get_caretPosition() - m_DrawStart);
    int32_t end = std::max(0, get_caretSelectPos() - m_DrawStart);
    // A selection made backwards has its caret after its moving end, so the two are put in order.
    if (start > end)
        std::swap(start, end);
    const int32_t last = end - 1;
    int32_t currentLine = DetermineCharacterLine(start, gen);
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    // The height comes from the first line of the full layout and is used for the quads of all
    // lines.
    Ref<TextGenerator> own = get_cachedInputTextGenerator();
    float height = float(m_TextComponent->get_fontSize());
    if (m_TextComponent->get_resizeTextForBestFit())
        height = float(own->get_fontSizeUsedForBestFit());
    else if (own->get_lineCount() > 0)
        height = float((*own->get_lines())[0].height);
    int32_t nextLineStart = GetLineEndPosition(gen, currentLine);
    UIVertex vertex = UIVertex::simpleVert;
    vertex.uv0 = Vector2(0.0f, 0.0f);
    vertex.color = Color32::op_Implicit(m_SelectionColor);
    const Rect r = m_TextComponent->get_rectTransform()->get_rect();
    Ref<TextGenerator::CharacterList> characters = gen->get_characters();
    int32_t segmentStart = start;
    // Adds one quad per line, when c reaches the last character of a line or of the selection.
    // With line starts 0, 6 and 12, a selection from 4 to 9 gives one quad for characters 4 and 5
    // and another for 6 to 8. The visible count cuts off what is selected beyond the window.
    for (int32_t c = start; c <= last && c < gen->get_characterCountVisible() && c < characters->get_Count(); ++c)
    {
        if (c + 1 != nextLineStart && c != last)
            continue;
        const UICharInfo& first = (*characters)[segmentStart];
        const UICharInfo& lastChar = (*characters)[c];
        const float top = r.get_yMax() - SumLineHeights(currentLine, gen) / pixelsPerUnit;
        const float left = first.cursorPos.x / pixelsPerUnit;
        float right = (lastChar.cursorPos.x + lastChar.charWidth) / pixelsPerUnit;
        if (right > r.get_xMax() || right < r.get_xMin())
            right = r.get_xMax();
        const float bottom = top - height / pixelsPerUnit;
        const Vector2 corners[4] = {Vector2(left, bottom), Vector2(right, bottom), Vector2(right, top), Vector2(left, top)};
        for (const Vector2& corner : corners)
        {
            vertex.position = Vector3(corner.x + roundingOffset.x, corner.y + roundingOffset.y, 0.0f);
            vbo->Add(vertex);
        }
        segmentStart = c + 1;
        currentLine++;
        nextLineStart = GetLineEndPosition(gen, currentLine);
    }
}

// ---- Caret blink ----------------------------------------------------------------------------------------

void InputField::set_caretBlinkRate(float value)
{
    // A running blink reads the rate on each pass, so this call matters when the rate was zero and
    // the coroutine has ended, or when it becomes zero and the caret must stay lit.
    if (SetPropertyUtility::SetStruct(m_CaretBlinkRate, value) && m_AllowInput)
        SetCaretActive();
}

void InputField::SetCaretVisible()
{
    if (!m_AllowInput)
        return;
    m_CaretVisible = true;
    // Starts a full period from now, otherwise the caret could vanish right after a key press.
    m_BlinkStartTime = Time::get_unscaledTime();
    SetCaretActive();
}

void InputField::SetCaretActive()
{
    if (!m_AllowInput)
        return;
    if (m_CaretBlinkRate > 0.0f)
    {
        // SetCaretVisible comes through here on each label update, so a coroutine that is already
        // running is left alone.
        if (m_BlickCoroutine == nullptr)
            m_BlickCoroutine = StartCoroutine(CaretBlink());
    }
    else
    {
        m_CaretVisible = true;
    }
}

Ref<System::Collections::IEnumerator> InputField::CaretBlink()
{
    m_CaretVisible = true;
    // StartCoroutine runs the body up to the first yield before it returns. Yielding before the
    // loop test makes sure the handle is stored before the last line can clear it.
    co_yield nullptr;
    while (get_isFocused() && m_CaretBlinkRate > 0.0f)
    {
        const float blinkPeriod = 1.0f / m_CaretBlinkRate;
        // Compares against a stored time instead of waiting for a fixed interval, so
        // SetCaretVisible can restart the period at any moment.
        if (Time::get_unscaledTime() > m_BlinkStartTime + blinkPeriod)
        {
            m_CaretVisible = !m_CaretVisible;
            m_BlinkStartTime = Time::get_unscaledTime();
            // The label itself has not changed, so just the caret mesh is rebuilt, directly and
            // without going through the registry.
            UpdateGeometry();
        }
        co_yield nullptr;
    }
    // Lets SetCaretActive start a new coroutine when focus or a positive rate returns.
    m_BlickCoroutine = nullptr;
}

// ---- Hit testing ----------------------------------------------------------------------------------------

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    Ref<Canvas> canvas = m_TextComponent->get_canvas();
    if (IsNone(canvas))
        return screen;
    Ref<Transform> textTransform = m_TextComponent->get_transform();
    Vector3 pos(0.0f, 0.0f, 0.0f);
    if (canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
    {
        // In overlay mode screen pixels are world coordinates, so the inverse transform of the
        // Text is enough.
        pos = textTransform->InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
    }
    else if (!IsNone(canvas->get_worldCamera()))
    {
        // With a camera the point is where the ray through the pixel meets the plane of the Text,
        // which also works for tilted canvases. Without a camera the result is the local origin.
        const Ray ray = canvas->get_worldCamera()->ScreenPointToRay(Vector3(screen.x, screen.y, 0.0f));
        const Plane plane(textTransform->get_forward(), textTransform->get_position());
        float distance = 0.0f;
        plane.Raycast(ray, distance);
        pos = textTransform->InverseTransformPoint(ray.GetPoint(distance));
    }
    return Vector2(pos.x, pos.y);
}

int32_t InputField::GetUnclampedCharacterLineFromPosition(Vector2 pos, Ref<TextGenerator> generator)
{
    if (!get_multiLine())
        return 0;
    float top = m_TextComponent->get_rectTransform()->get_rect().get_yMax();
    if (pos.y > top)
        return -1;
    Ref<TextGenerator::LineList> lines = generator->get_lines();
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    for (int32_t i = 0; i < lines->get_Count(); ++i)
    {
        const float h = float((*lines)[i].height) / pixelsPerUnit;
        if (pos.y <= top && pos.y > top - h)
            return i;
        top -= h;
    }
    return lines->get_Count();
}

int32_t InputField::GetCharacterIndexFromPosition(Vector2 pos)
{
    Ref<TextGenerator> gen = m_TextComponent->get_cachedTextGenerator();
    // An empty layout has no line to index, so position 0 is the answer.
    if (gen->get_lineCount() == 0)
        return 0;
    const int32_t line = GetUnclampedCharacterLineFromPosition(pos, gen);
    if (line < 0)
        return 0;
    if (line >= gen->get_lineCount())
        return gen->get_characterCountVisible();
    const int32_t startCharIndex = (*gen->get_lines())[line].startCharIdx;
    const int32_t endCharIndex = GetLineEndPosition(gen, line);
    Ref<TextGenerator::CharacterList> characters = gen->get_characters();
    const float pixelsPerUnit = m_TextComponent->get_pixelsPerUnit();
    for (int32_t i = startCharIndex; i < endCharIndex && i < gen->get_characterCountVisible(); ++i)
    {
        const UICharInfo& info = (*characters)[i];
        const float cx = info.cursorPos.x / pixelsPerUnit;
        const float w = info.charWidth / pixelsPerUnit;
        // Picks the nearer side of the character, so a click on its right half puts the caret
        // after it. For a character at x 10 that is 8 wide, 13 gives this index, while 14 and
        // beyond go on to the next.
        if (pos.x - cx < cx + w - pos.x)
            return i;
    }
    return endCharIndex;
}

// Keeps scrolling while the pointer is held outside the field, even when it stays still. The
// position is read from eventData again at each step, so the direction follows the pointer.
Ref<System::Collections::IEnumerator> InputField::MouseDragOutsideRect(Ref<PointerEventData> eventData)
{
    while (m_UpdateDrag && m_DragPositionOutOfBounds)
    {
        Vector2 localMousePos;
        RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextComponent->get_rectTransform(), eventData->get_position(),
                                                                 eventData->get_pressEventCamera(), localMousePos);
        const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
        if (get_multiLine())
        {
            // The first argument keeps the selection's other end in place, so each step extends
            // the selection by a line. Sideways distance is ignored in multi-line fields, and
            // vertical distance in single-line ones.
            if (localMousePos.y > rect.get_yMax())
                MoveUp(true, true);
            else if (localMousePos.y < rect.get_yMin())
                MoveDown(true, true);
        }
        else
        {
            if (localMousePos.x < rect.get_xMin())
                MoveLeft(true, false);
            else if (localMousePos.x > rect.get_xMax())
                MoveRight(true, false);
        }
        // Moves the draw window to the new selection end; without it the selection would grow out
        // of view.
        UpdateLabel();
        co_yield Oxbind::New<WaitForSeconds>(get_multiLine() ? kVScrollSpeed : kHScrollSpeed);
    }
    // Marks the drag coroutine as finished, so the handle is non-null just while it is in use.
    m_DragCoroutine = nullptr;
}
