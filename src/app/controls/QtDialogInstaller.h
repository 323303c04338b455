#pragma once

#include <functional>

class QWidget;
class QtDialogService;

// Makes the program's boxes real Qt dialogs, with winTimeoutDialog as the self-closing
// box, shown over the window that `noticeOwner` names when it opens (the main window; none
// when it names none). Call once from main() after the QApplication exists; the service
// lives until the program ends. Returns the installed service.
QtDialogService& installQtDialogService(std::function<QWidget*()> noticeOwner = {});
