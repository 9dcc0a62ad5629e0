#pragma once
// Builds the theme shop (both orientations) under a popup canvas, hidden.

namespace platform {
class Transform;
}

class Ctr_ThemeUi;

Ctr_ThemeUi& BuildThemeShop(platform::Transform& canvas);
