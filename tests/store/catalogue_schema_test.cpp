// SPDX-License-Identifier: GPL-3.0-or-later
// The column part of the two statements that make a catalogue table, as they
// are sent: «Создать» with a blank after the bracket, the start-up upgrade
// without one. Other tools that log the statements show them so.

#include <gtest/gtest.h>

#include "store/CatalogueSchema.h"

namespace korvel {
namespace {

TEST(CatalogueSchema, CreateAndUpgradeSendTheirColumnsAsWritten)
{
    EXPECT_EQ(schema::newCatalogueColumns(),
              QStringLiteral("( NAM char(100), TYP char(100), GEN char(100), OWN char(100), "
                             "WHER char(100), DAT date, DAT2 date, COMM memo)"));
    EXPECT_EQ(schema::createColumns(),
              QStringLiteral("(NAM char(100), TYP char(100), GEN char(100), OWN char(100), "
                             "WHER char(100), DAT date, DAT2 date, COMM memo)"));
}

} // namespace
} // namespace korvel
