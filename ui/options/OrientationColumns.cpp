/*
 * Copies the column count and cell size of the current orientation into the grid.
 */
#include "ui/options/OrientationColumns.h"

#include "platform/input/Screen.h"
#include "platform/ui/LayoutGroup.h"

void OrientationColumns::Apply() {
    if (!grid) return;
    const bool landscape = platform::Screen::IsLandscape(platform::Screen::orientation());
    const int columns = landscape ? landscapeColumns : portraitColumns;
    const platform::Vector2 cell = landscape ? landscapeCell : portraitCell;
    // LateUpdate calls this every frame while enabled, so unchanged values leave the grid
    // untouched.
    if (grid->constraintCount == columns && grid->cellSize.x == cell.x && grid->cellSize.y == cell.y) return;
    grid->constraintCount = columns;
    grid->cellSize = cell;
}
