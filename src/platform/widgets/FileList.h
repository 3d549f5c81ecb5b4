#pragma once

#include "base/Error.h"

#include <QListWidget>

namespace kestrel {

// The file list: the files of one directory that match a pattern, sorted by name, with extended
// multiple selection. Its path and pattern changes fire whenever they change, by the user or by
// code, and run to their end before the setter returns. userClicked fires only for the user's
// own clicks and keys that change the selection, never for a selection made by code.
class FileList : public QListWidget {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    QString Path() const { return path_; }
    // Same rules and errors as the directory list's path.
    Status SetPath(const QString& directory);
    QString Pattern() const { return pattern_; }
    // One or more patterns separated by ";", matched without regard to letter case; an empty
    // pattern stands for "*.*".
    void SetPattern(const QString& pattern);

    // The current entry's name as shown, empty when there is none.
    QString FileName() const;
    // A text that names a directory (relative or absolute, with or without a trailing separator)
    // moves the list there; another text with a directory part moves the list to the part before
    // the last separator, and what follows is applied as below; a text with wildcards becomes the
    // pattern; a plain name makes the matching entry current and the only one selected, an exact
    // match before one as shown and one that differs in letter case.
    // Errors: those of SetPath, file not found, bad file name for an empty text.
    Status SetFileName(const QString& text);

    // The entries' names in list order, each with its own bytes (see NativeName.h); the list
    // shows them readably.
    QStringList Entries() const;
    QStringList SelectedEntries() const;
    bool HasCurrentEntry() const { return currentRow() >= 0; }
    // Makes the entry current and the only one selected.
    void SelectOnly(int row);

signals:
    void pathChanged();
    void patternChanged();
    void userClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    static constexpr int kOwnNameRole = Qt::UserRole;

    void fill();
    Status applyName(const QString& name);
    int rowOfName(const QString& name) const;
    QString nameAt(int row) const;

    QString path_;
    QString pattern_ = QStringLiteral("*.*");
    bool pressedOnEntry_ = false;
    bool selectionTouched_ = false;
};

} // namespace kestrel
