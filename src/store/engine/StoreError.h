// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <stdexcept>

namespace korvel {

// The one error type of the store. Its kind says what went wrong, for callers
// that act on it; its text is shown to the user as it stands, so it is Russian
// and names the file and the cause.
class StoreError : public std::runtime_error
{
public:
    enum class Kind {
        InUse,       // another program holds a lock on the file
        Damaged,     // the file's bytes are not a table or memo file Korvel can trust
        Refused,     // the statement or a value in it cannot be carried out as asked
        NotFound,    // a file, folder or column that is not there
        Permission,  // the file system denies the access
        InputOutput, // reading or writing failed (full disk, a folder in place of a file, ...)
    };

    // Which file the error is about, where the user is told so by the
    // message's caption: the memo file's messages all share one.
    enum class About {
        Other,
        MemoFile, // the file that holds a table's comments
    };

    StoreError(Kind kind, const QString& text, About about = About::Other)
        : std::runtime_error(text.toStdString()), kind_(kind), about_(about), text_(text)
    {
    }

    Kind kind() const noexcept { return kind_; }
    About about() const noexcept { return about_; }
    bool aboutMemoFile() const noexcept { return about_ == About::MemoFile; }
    const QString& text() const noexcept { return text_; }

private:
    Kind kind_;
    About about_;
    QString text_;
};

// The kind's name for test output and logs ("in use", "damaged", ...).
inline const char* kindName(StoreError::Kind kind)
{
    switch (kind) {
    case StoreError::Kind::InUse:
        return "in use";
    case StoreError::Kind::Damaged:
        return "damaged";
    case StoreError::Kind::Refused:
        return "refused";
    case StoreError::Kind::NotFound:
        return "not found";
    case StoreError::Kind::Permission:
        return "permission";
    case StoreError::Kind::InputOutput:
        return "input/output";
    }
    return "?";
}

} // namespace korvel
