// QuarnEngine.UI.GridLayoutGroup: equally sized cells in rows and columns, filled from a start corner
// along a start axis; the cells as a whole are aligned inside the padding.
#pragma once

#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutGroup.h"

namespace QuarnEngine::UI
{
class GridLayoutGroup final : public LayoutGroup
{
    OXBIND_CLASS(GridLayoutGroup, LayoutGroup)
public:
    enum class Corner : int32_t
    {
        UpperLeft = 0,
        UpperRight = 1,
        LowerLeft = 2,
        LowerRight = 3
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1
    };
    enum class Constraint : int32_t
    {
        Flexible = 0,
        FixedColumnCount = 1,
        FixedRowCount = 2
    };

    GridLayoutGroup() = default;

    Corner get_startCorner() { return m_StartCorner; }
    void set_startCorner(Corner value) { SetProperty(m_StartCorner, value); }
    Axis get_startAxis() { return m_StartAxis; }
    void set_startAxis(Axis value) { SetProperty(m_StartAxis, value); }
    Vector2 get_cellSize() { return m_CellSize; }
    void set_cellSize(Vector2 value) { SetProperty(m_CellSize, value); }
    Vector2 get_spacing() { return m_Spacing; }
    void set_spacing(Vector2 value) { SetProperty(m_Spacing, value); }
    Constraint get_constraint() { return m_Constraint; }
    void set_constraint(Constraint value) { SetProperty(m_Constraint, value); }
    int32_t get_constraintCount() { return m_ConstraintCount; }
    // Stored as given; a count below 1 is arranged as 1.
    void set_constraintCount(int32_t value) { SetProperty(m_ConstraintCount, value); }

    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    void SetLayoutHorizontal() override { SetCellsAlongAxis(0); }
    void SetLayoutVertical() override { SetCellsAlongAxis(1); }

private:
    void SetCellsAlongAxis(int32_t axis);
    int32_t FixedCount() { return m_ConstraintCount < 1 ? 1 : m_ConstraintCount; }
    // Cells that fit along the axis of this length, at least 1.
    int32_t CellsThatFit(int32_t axis, float length);

protected:
    Corner m_StartCorner = Corner::UpperLeft;
    Axis m_StartAxis = Axis::Horizontal;
    Vector2 m_CellSize = Vector2(100.0f, 100.0f);
    Vector2 m_Spacing = Vector2(0.0f, 0.0f);
    Constraint m_Constraint = Constraint::Flexible;
    int32_t m_ConstraintCount = 2;
};
} // namespace QuarnEngine::UI

OXBIND_ENUM(QuarnEngine::UI::GridLayoutGroup::Corner)
OXBIND_ENUM(QuarnEngine::UI::GridLayoutGroup::Axis)
OXBIND_ENUM(QuarnEngine::UI::GridLayoutGroup::Constraint)
