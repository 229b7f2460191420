#pragma once

#include "app/app_startup.h"

#include <QDialog>

namespace lumavo {

class StoreOpenError;

// The start-up question when the data file cannot be used: it names the file and the reason, and offers
// read-only, a fresh file (when there is a file to move aside) or quitting. It opens before the window, as
// a window of its own, and is awaited, never exec()ed.
class DataFileDialog : public QDialog {
    Q_OBJECT
public:
    explicit DataFileDialog(const StoreOpenError& error, QWidget* parent = nullptr);

    // Shows a dialog for `error` and gives the user's choice; closing it is quitting.
    static QCoro::Task<DataFileChoice> ask(StoreOpenError error);

    // The words for a problem, as the dialog shows them.
    static QString reasonText(const StoreOpenError& error);
};

} // namespace lumavo
