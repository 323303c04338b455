#pragma once

class QtDialogService;

// Makes the program's boxes real Qt dialogs, with winTimeoutDialog as the self-closing
// box. Call once from main() after the QApplication exists; the service lives until the
// program ends. Returns the installed service.
QtDialogService& installQtDialogService();
