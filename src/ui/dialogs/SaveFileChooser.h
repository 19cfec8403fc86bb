#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Where to save a file: the system's save dialog, opened without blocking (no event loop
// of its own), in Portuguese.
struct SaveFileRequest {
    QString title;
    // The folder and the name it starts from.
    QString directory;
    QString fileName;
    // "Planilha CSV (*.csv)"; the suffix added to a name typed without one.
    QString nameFilter;
    QString defaultSuffix;
};

// Receives the chosen path, or none when the operator cancelled.
using SaveFileChosen = std::function<void(std::optional<QString>)>;
using SaveFileChooser = std::function<void(QWidget *parent, const SaveFileRequest &request, SaveFileChosen chosen)>;

// Asks where to save: opens the save dialog over `parent`'s window and returns at once;
// `chosen` runs when the dialog closes (not at all if the window goes first). A name that
// exists already is confirmed by the dialog before it is given.
void chooseSaveFile(QWidget *parent, const SaveFileRequest &request, SaveFileChosen chosen);

// Puts `chooser` in the dialog's place in the context in force, and in contexts made after
// it (tests write to a folder of their own without a dialog); an empty one brings the
// dialog back.
void setSaveFileChooser(SaveFileChooser chooser);
