#pragma once

#include <QString>
#include <stdexcept>

namespace korvel {

// The one error type of the store. Its text is shown to the user as it stands,
// so it is Russian and names the file and the cause.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString& text)
        : std::runtime_error(text.toStdString()), text_(text)
    {
    }

    const QString& text() const noexcept { return text_; }

private:
    QString text_;
};

} // namespace korvel
