/*
 * Hands preference loading and opening to the App object, and turns an empty data-folder path into
 * a message box and a false result.
 */
#include "app/shell/modGlobals_startup.h"

#include "core/RuntimeException.h"
#include "core/modGlobals.h"
#include "app/shell/App.h"
#include "strings/mStrings.h"

bool modGlobals::StandardInitialize(bool) {
    App& app = *checked(App::instance(), "App");
    // Comes before AppInit_InDemo, so that the opening steps run with preferences loaded.
    app.LoadPreferences();
    return app.AppInit_InDemo();
}

bool modGlobals::CheckDataPefsLocations() {
    if (GetDataFolder().isEmpty()) {
        MessageBox(mStrings::Error_Creating_Preferenc(), mStrings::There_was_an_error_creat());
        return false;
    }
    if (GetDataFolder().isEmpty()) {
        MessageBox(mStrings::Error_Creating_Data_Loca(), mStrings::There_was_an_error_creat());
        return false;
    }
    return true;
}
