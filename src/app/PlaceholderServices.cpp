/*
 * Creates the main window, which deletes itself once closed.
 */
#include "PlaceholderServices.h"

#include "PlaceholderMainWindow.h"

IMainWindow* PlaceholderServices::createMainWindow(bool bForceDemo) {
    return new PlaceholderMainWindow(bForceDemo);
}
