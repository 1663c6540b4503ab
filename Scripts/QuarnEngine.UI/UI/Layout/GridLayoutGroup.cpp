/*
 * Arranges children as equal cells in a grid. The two Calculate methods turn the child count and
 * the constraint into the width and height the group asks for. SetCellsAlongAxis then applies the
 * result: the horizontal pass only sets anchors and sizes, and the vertical pass places the cells
 * on both axes. The flexible constraint derives its counts from the group's current rectangle, so
 * the width must be settled before the vertical methods run.
 */
#include "Scripts/QuarnEngine.UI/UI/Layout/GridLayoutGroup.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Mathf.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Mathf;
using QuarnEngine::RectTransform;
using QuarnEngine::Vector2;
using QuarnEngine::UI::GridLayoutGroup;

namespace
{
// The same float on both sides of the counts.
constexpr float kFit = 0.001f;

// Rounds the number of lines up after taking off the bias. With kFit, 6 children in lines of 3
// give 1.999 and so 2, while 7 give about 2.332 and so 3. The count must not be 0; callers pass
// values already raised to at least 1.
int32_t CeilDivided(int32_t n, int32_t count, float bias)
{
    return Mathf::CeilToInt(static_cast<float>(n) / static_cast<float>(count) - bias);
}
// The other count beside a fixed one. A fixed count far above the children rounds it down to 0,
// which would be a division by zero for a line length; the clamps below raise it to 1 anyway.
int32_t DerivedCount(int32_t n, int32_t fixed)
{
    return Mathf::Max(1, CeilDivided(n, fixed, kFit));
}
} // namespace

// A row of k cells has k - 1 gaps, so one spacing is added to the length to make every cell cost
// cell plus spacing. For a length of 320 without padding, cells of 100 and spacing of 10, that is
// 330 / 110 = 3. The small kFit keeps an exact fit from being rounded down to 2 by float error.
int32_t GridLayoutGroup::CellsThatFit(int32_t axis, float length)
{
    const float cell = m_CellSize.get_Item(axis);
    const float spacing = m_Spacing.get_Item(axis);
    return Mathf::Max(1, Mathf::FloorToInt((length - PaddingAlong(axis) + spacing + kFit) / (cell + spacing)));
}

void GridLayoutGroup::CalculateLayoutInputHorizontal()
{
    // The base class step comes before the child list is read; the vertical counterpart reads the
    // list without such a step.
    LayoutGroup::CalculateLayoutInputHorizontal();
    const int32_t n = get_rectChildren()->get_Count();
    int32_t minColumns;
    int32_t preferredColumns;
    if (m_Constraint == Constraint::FixedColumnCount)
        minColumns = preferredColumns = FixedCount();
    else if (m_Constraint == Constraint::FixedRowCount)
        minColumns = preferredColumns = CeilDivided(n, FixedCount(), kFit);
    else
    {
        // A flexible grid can shrink to a single column but prefers to be about square: 10
        // children have a root of about 3.16 and so prefer 4 columns.
        minColumns = 1;
        preferredColumns = Mathf::CeilToInt(Mathf::Sqrt(static_cast<float>(n)));
    }
    const float padding = PaddingAlong(0);
    // Each column is counted with its spacing and the surplus one is taken off at the end: 3
    // columns of 100 with spacing 10 need 330 - 10 = 320 plus padding. The negative flexible size
    // means no value.
    SetLayoutInputForAxis(padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(minColumns) - m_Spacing.x,
                          padding + (m_CellSize.x + m_Spacing.x) * static_cast<float>(preferredColumns) - m_Spacing.x, -1.0f, 0);
}

// In the flexible case the rows follow from how many columns fit the present width: 7 children at
// 3 columns need 3 rows. The minimum and preferred heights are the same, since the row count is
// then settled.
void GridLayoutGroup::CalculateLayoutInputVertical()
{
    const int32_t n = get_rectChildren()->get_Count();
    int32_t minRows;
    if (m_Constraint == Constraint::FixedColumnCount)
        minRows = CeilDivided(n, FixedCount(), kFit);
    else if (m_Constraint == Constraint::FixedRowCount)
        minRows = FixedCount();
    else
        minRows = CeilDivided(n, CellsThatFit(0, get_rectTransform()->get_rect().get_width()), 0.0f);
    const float minSpace = PaddingAlong(1) + (m_CellSize.y + m_Spacing.y) * static_cast<float>(minRows) - m_Spacing.y;
    SetLayoutInputForAxis(minSpace, minSpace, -1.0f, 1);
}

void GridLayoutGroup::SetCellsAlongAxis(int32_t axis)
{
    Ref<RectList> children = get_rectChildren();
    const int32_t n = children->get_Count();
    // The position is claimed as driven here too, although the horizontal pass does not set it.
    const auto driven = static_cast<DrivenTransformProperties>(static_cast<int32_t>(DrivenTransformProperties::Anchors) |
                                                               static_cast<int32_t>(DrivenTransformProperties::AnchoredPosition) |
                                                               static_cast<int32_t>(DrivenTransformProperties::SizeDelta));
    if (axis == 0)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            Ref<RectTransform> rect = (*children)[i];
            m_Tracker.Add(Ref<QuarnEngine::Object>(this), rect, driven);
            // Both anchors sit at the upper left corner of the group. With no span between them,
            // sizeDelta below is the full cell size.
            rect->set_anchorMin(Vector2::get_up());
            rect->set_anchorMax(Vector2::get_up());
            rect->set_sizeDelta(m_CellSize);
        }
        // Positions wait for the vertical pass, because a cell's place depends on the row and
        // column counts together.
        return;
    }
    const QuarnEngine::Rect own = get_rectTransform()->get_rect();
    int32_t cellCountX;
    int32_t cellCountY;
    if (m_Constraint == Constraint::FixedColumnCount)
    {
        cellCountX = FixedCount();
        cellCountY = DerivedCount(n, cellCountX);
    }
    else if (m_Constraint == Constraint::FixedRowCount)
    {
        cellCountY = FixedCount();
        cellCountX = DerivedCount(n, cellCountY);
    }
    else
    {
        cellCountX = CellsThatFit(0, own.get_width());
        cellCountY = CellsThatFit(1, own.get_height());
    }
    // Splits the corner number into two flags: UpperRight is 1 and gives right 1, lower 0;
    // LowerLeft is 2 and gives right 0, lower 1.
    const int32_t cornerX = static_cast<int32_t>(m_StartCorner) % 2;
    const int32_t cornerY = static_cast<int32_t>(m_StartCorner) / 2;
    int32_t cellsPerMainAxis;
    int32_t actualCellCountX;
    int32_t actualCellCountY;
    if (m_StartAxis == Axis::Horizontal)
    {
        // The line length stays unclamped while the actual counts are limited to the cells in use.
        // With room for 5 columns and only 3 children, the used block is 3 by 1, so alignment
        // works on that block and not on empty cells.
        cellsPerMainAxis = cellCountX;
        actualCellCountX = Mathf::Clamp(cellCountX, 1, n);
        actualCellCountY = Mathf::Clamp(cellCountY, 1, CeilDivided(n, cellsPerMainAxis, 0.0f));
    }
    else
    {
        cellsPerMainAxis = cellCountY;
        actualCellCountY = Mathf::Clamp(cellCountY, 1, n);
        actualCellCountX = Mathf::Clamp(cellCountX, 1, CeilDivided(n, cellsPerMainAxis, 0.0f));
    }
    const Vector2 requiredSpace(static_cast<float>(actualCellCountX) * m_CellSize.x + static_cast<float>(actualCellCountX - 1) * m_Spacing.x,
                                static_cast<float>(actualCellCountY) * m_CellSize.y + static_cast<float>(actualCellCountY - 1) * m_Spacing.y);
    const Vector2 startOffset(GetStartOffset(0, requiredSpace.x), GetStartOffset(1, requiredSpace.y));
    for (int32_t i = 0; i < n; ++i)
    {
        int32_t positionX;
        int32_t positionY;
        // Remainder and quotient give the place in the line and the line itself. For child 4 with
        // 3 cells per line, a horizontal start axis gives column 1, row 1.
        if (m_StartAxis == Axis::Horizontal)
        {
            positionX = i % cellsPerMainAxis;
            positionY = i / cellsPerMainAxis;
        }
        else
        {
            positionX = i / cellsPerMainAxis;
            positionY = i % cellsPerMainAxis;
        }
        // Starting from the right or the bottom mirrors the index inside the used block: with 3
        // columns, column 0 becomes 2.
        if (cornerX == 1)
            positionX = actualCellCountX - 1 - positionX;
        if (cornerY == 1)
            positionY = actualCellCountY - 1 - positionY;
        Ref<RectTransform> rect = (*children)[i];
        SetChildAlongAxis(rect, 0, startOffset.x + (m_CellSize.x + m_Spacing.x) * static_cast<float>(positionX), m_CellSize.x);
        SetChildAlongAxis(rect, 1, startOffset.y + (m_CellSize.y + m_Spacing.y) * static_cast<float>(positionY), m_CellSize.y);
    }
}

// SetCellsAlongAxis does arithmetic on the numbers behind these names, so reordering them would
// change where the grid starts.
OXBIND_DEFINE_ENUM(QuarnEngine::UI::GridLayoutGroup, Corner)
{
    c.Value("UpperLeft", GridLayoutGroup::Corner::UpperLeft);
    c.Value("UpperRight", GridLayoutGroup::Corner::UpperRight);
    c.Value("LowerLeft", GridLayoutGroup::Corner::LowerLeft);
    c.Value("LowerRight", GridLayoutGroup::Corner::LowerRight);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::GridLayoutGroup, Axis)
{
    c.Value("Horizontal", GridLayoutGroup::Axis::Horizontal);
    c.Value("Vertical", GridLayoutGroup::Axis::Vertical);
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::GridLayoutGroup, Constraint)
{
    c.Value("Flexible", GridLayoutGroup::Constraint::Flexible);
    c.Value("FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount);
    c.Value("FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, GridLayoutGroup)

void GridLayoutGroup::Bind(ClassBuilder<GridLayoutGroup>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("Layout/Grid Layout Group"), 152);
    c.Field("m_StartCorner", &GridLayoutGroup::m_StartCorner, Access::Protected).Attribute<SerializeField>();
    c.Field("m_StartAxis", &GridLayoutGroup::m_StartAxis, Access::Protected).Attribute<SerializeField>();
    c.Field("m_CellSize", &GridLayoutGroup::m_CellSize, Access::Protected).Attribute<SerializeField>();
    c.Field("m_Spacing", &GridLayoutGroup::m_Spacing, Access::Protected).Attribute<SerializeField>();
    c.Field("m_Constraint", &GridLayoutGroup::m_Constraint, Access::Protected).Attribute<SerializeField>();
    c.Field("m_ConstraintCount", &GridLayoutGroup::m_ConstraintCount, Access::Protected).Attribute<SerializeField>();
    c.Property("startCorner", &GridLayoutGroup::get_startCorner, &GridLayoutGroup::set_startCorner);
    c.Property("startAxis", &GridLayoutGroup::get_startAxis, &GridLayoutGroup::set_startAxis);
    c.Property("cellSize", &GridLayoutGroup::get_cellSize, &GridLayoutGroup::set_cellSize);
    c.Property("spacing", &GridLayoutGroup::get_spacing, &GridLayoutGroup::set_spacing);
    c.Property("constraint", &GridLayoutGroup::get_constraint, &GridLayoutGroup::set_constraint);
    c.Property("constraintCount", &GridLayoutGroup::get_constraintCount, &GridLayoutGroup::set_constraintCount);
    // Registered as overrides because LayoutGroup already provides the layout methods; only
    // SetCellsAlongAxis is new here.
    c.Override("CalculateLayoutInputHorizontal", &GridLayoutGroup::CalculateLayoutInputHorizontal);
    c.Override("CalculateLayoutInputVertical", &GridLayoutGroup::CalculateLayoutInputVertical);
    c.Override("SetLayoutHorizontal", &GridLayoutGroup::SetLayoutHorizontal);
    c.Override("SetLayoutVertical", &GridLayoutGroup::SetLayoutVertical);
    c.Method("SetCellsAlongAxis", &GridLayoutGroup::SetCellsAlongAxis, Access::Private);
}
