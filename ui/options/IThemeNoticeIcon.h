#pragma once
// A screen with theme notice dots that follow the global game manager's
// counts. The options panel and the theme shop implement it; the theme cells
// reach them through the controller's panel objects (`Ui_Option`,
// `Ui_Theme`) and the HUD through `Ui_MainMenu`.

class IThemeNoticeIcon {
public:
    virtual ~IThemeNoticeIcon() = default;
    virtual void RefreshThemeNotiIcon() = 0;

    // Refreshes the notice dots of the main menu, the options panel and the
    // theme shop (each when it exists).
    static void RefreshAllMenus();
};
