// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/ForwardingFiles.h"

#include <memory>

namespace korvel {

// Counts the bytes read through it, to show what a statement reads.
class CountingFiles final : public test::ForwardingFiles
{
public:
    explicit CountingFiles(std::shared_ptr<FileSystem> inner) : ForwardingFiles(std::move(inner)) {}
    qint64 bytesRead = 0;

    FileStamp stamp(const QString& path) const override { return inner().stamp(path); }
    QByteArray read(const QString& path, qint64 offset, qint64 length) const override
    {
        QByteArray bytes = ForwardingFiles::read(path, offset, length);
        const_cast<CountingFiles*>(this)->bytesRead += bytes.size();
        return bytes;
    }
};

} // namespace korvel
