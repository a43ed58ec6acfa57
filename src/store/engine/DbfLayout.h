// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Byte layout of dBase III/IV table and memo files, as Korvel reads and writes
// them. The prose behind every number is in docs/dbase-format.md.
namespace korvel::dbf {

// Table file header.
constexpr int HeaderSize = 32; // fixed part, before the field descriptors
constexpr int VersionOffset = 0;
constexpr int DateOffset = 1;          // year - 1900, month, day
constexpr int RecordCountOffset = 4;   // uint32 LE, deleted rows included
constexpr int HeaderLengthOffset = 8;  // uint16 LE, offset of the first record
constexpr int RecordLengthOffset = 10; // uint16 LE, deletion flag included
constexpr int LanguageDriverOffset = 29;

constexpr int DescriptorSize = 32;
constexpr int FieldNameSize = 11; // NUL-padded, at most 10 characters
constexpr int FieldTypeOffset = 11;
constexpr int FieldLengthOffset = 16;
constexpr int FieldDecimalsOffset = 17;
constexpr int MaxFieldNameLength = 10;
constexpr int MaxCharLength = 254;

constexpr char HeaderTerminator = 0x0D;
constexpr char EndOfFile = 0x1A;
constexpr char LiveFlag = ' ';
constexpr char DeletedFlag = '*';

// Version bytes.
constexpr std::uint8_t VersionDbase3 = 0x03;     // no memo
constexpr std::uint8_t VersionDbase3Memo = 0x83; // dBase III memo file
constexpr std::uint8_t VersionDbase4Memo = 0x8B; // dBase IV memo file

// Field types and their widths where fixed.
constexpr char TypeChar = 'C';
constexpr char TypeDate = 'D';
constexpr char TypeMemo = 'M';
constexpr char TypeNumeric = 'N';
constexpr char TypeFloat = 'F';
constexpr char TypeLogical = 'L';
constexpr int DateLength = 8;         // YYYYMMDD, 8 blanks for none
constexpr int MemoPointerLength = 10; // block number in ASCII, blanks for none

// Language driver bytes.
constexpr std::uint8_t LdidNone = 0x00;
constexpr std::uint8_t LdidCp437 = 0x01;
constexpr std::uint8_t LdidCp850 = 0x02;
constexpr std::uint8_t LdidCp1252 = 0x03;
constexpr std::uint8_t LdidCp866 = 0x26;
constexpr std::uint8_t LdidCp1252Ansi = 0x57;
constexpr std::uint8_t LdidCp866Vfp = 0x65;
constexpr std::uint8_t LdidCp1251 = 0xC9;

// Memo file.
constexpr int MemoBlockSize = 512;    // what Korvel writes
constexpr int MemoNextFreeOffset = 0; // uint32 LE, in blocks
constexpr int MemoNameOffset = 8;     // dBase IV: table base name, 8 bytes
constexpr int MemoNameSize = 8;
constexpr int MemoBlockSizeOffset = 20; // dBase IV: uint16 LE; 0 or 1 mean 512
constexpr int MemoMinimumHeader = 24;
constexpr int MemoEntryHeaderSize = 8; // FF FF 08 00, then uint32 LE length incl. these 8
constexpr char MemoTextEnd = 0x1F;     // Korvel's byte after a dBase IV memo's text
constexpr char MemoDbase3End = 0x1A;   // dBase III: text ends with 1A 1A

} // namespace korvel::dbf
