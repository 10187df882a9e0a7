/*
 * Tests the message catalogue. Msg returns a key's text, MsgItem indexes into a run of keys that
 * form an array, and MsgArraySize gives that run's length: 1 for a plain key, 0 outside the
 * catalogue. MsgFormat fills a template from FormatArg values, and MsgWide returns the text in
 * UTF-16. Chosen entries must match their exact texts, arrays must reach neither into neighbouring
 * keys nor past the table, and keys outside 0 to kMsgKeyCount - 1 must give empty results from
 * every accessor. Bytes beyond ASCII and control characters may appear only in the calibration
 * texts and the load profile header.
 */
#include "common/catalogue.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv {
namespace {

MsgKey KeyAt(int k) {
  // Turns any int, including values no enumerator names, into a key so the out-of-range checks can
  // pass them in.
  return static_cast<MsgKey>(k);
}

bool InCalibrationGroup(int k) {
  // The calibration texts are the keys from msgInstrName through msgInstrHintMaxSpeed, relying on
  // their enumerators being consecutive.
  return k >= msgInstrName && k <= msgInstrHintMaxSpeed;
}

TEST(CatalogueTest, MenuCaptionKeepsAccessKeyAndTrailingBlank) {
  // Texts keep the '&' access-key marker and the trailing blank as stored; the size check makes
  // sure the blank is not trimmed.
  EXPECT_EQ(Msg(msgMenuFile), "&File ");
  EXPECT_EQ(Msg(msgMenuFile).size(), 6u);
  EXPECT_EQ(Msg(msgLblMsSpaced), " ms ");
  EXPECT_EQ(Msg(msgMsUnit), "ms ");
}

TEST(CatalogueTest, EmptyLabelIsEmpty) {
  EXPECT_TRUE(Msg(msgLblEmpty).empty());
  // An empty text is still an entry: its array size is 1, not the 0 given for keys outside the
  // catalogue.
  EXPECT_EQ(MsgArraySize(msgLblEmpty), 1);
}

// A wrong text or a row that slipped by one shows up here; the pairs cover every group, the
// entries around each array and the first and last entry of the catalogue.
TEST(CatalogueTest, RepresentativeTexts) {
  struct Case {
    MsgKey key;
    std::string_view text;
  };
  const std::vector<Case> cases = {
      {msgTitleMeasurement, "Measurement"},
      {msgTitleInformation, "ECU Data Information"},
      {msgTitleSetInstruments, "Set Instruments"},
      {msgAppTitle, "VNA-ORV"},
      {msgProductName, "Quillvane (ORV)"},
      {msgVersionLabel, "Version"},
      {msgErrComm, "Communication error."},
      {msgErrLinkLost, "Connection to ECU lost, please check cables and wires!"},
      {msgErrStoreWrite, "Fails to write to file `store`."},
      {msgErrReportOpen, "Cannot open file `Report.doc`."},
      {msgErrCreateFile, "Failed to create file: "},
      {msgListMissingUsingDefault,
       "There is no file `%s` with parameter list. Using parameters from `Default.lst`."},
      {msgNoCommCheckPort,
       "There is no communication with ECU, check COM port number, cables or wires."},
      {msgUnlimited, "Unlimited"},
      {msgTxtCreated, "Creation data: "},
      {msgTxtEngineHours, "Engine_hours=("},
      {msgTxtHash, "#"},
      {msgTxtEngineMode, "Engine mode: "},
      {msgBtnCancel, "Cancel"},
      {msgBtnClose, "&Close"},
      {msgBtnOk, "OK"},
      {msgMenuEcu, "&ECU "},
      {msgMenuPageSetup, "P&age setup "},
      {msgMenuOpen, "&Open... "},
      {msgMenuPreview, "&Preview "},
      {msgHintOpen, "File open"},
      {msgHintMeasurement, "Data receive"},
      {msgHintGraphType, "View graphic mode"},
      {msgGraphTypeExtended, "Extended mode"},
      {msgMenuSetInstruments, "Set Instruments"},
      {msgMenuTxtExport, "Create *.txt file"},
      {msgMenuLoadProfile, "3D Loadprofile"},
      {msgLblOperationTime, "Operation time"},
      {msgChkGraphView, "Graphic view <V>"},
      {msgReplyUnsync, "Unsynchronization."},
      {msgTorqueLimitBy, "Torque limitation by "},
      {msgLblBlockVersion, "Block version: "},
      {msgLblProbableReason, "The probable reason of malfunction"},
      {msgBtnClearAll, "Clear &all errors"},
      {msgLblHighSpeedPartLoad, "High speed and part. load"},
      {msgLblApplicationId, "Application-ID"},
      {msgLblCanNode, "CAN Node #"},
      {msgLblItpZero, "ITP zero position"},
      {msgCursorLogTime, "log-time"},
      {msgHintSetCursor, "Set cursor to point"},
      {msgLblMargins, "Margines"},
      {msgLblMm, "mm"},
      {msgColDispl, "Displ."},
      {msgGsMenuFile, "&File"},
      {msgGsLineStyle, "Line style"},
      {msgGsSetDefault, "Set to default"},
      {msgInChannelCount, "Number of displayed channels"},
      {msgInNetwork, "Network"},
      {msgInNameByDate, "Create new name using date and time"},
      {msgTsBeginning, "Beginning"},
      {msgTsChannelSelect, "Channel select"},
      {msgInstrHintRpm,
       "Tachometer should display 4000 rpm. Please check if adjustment at device is possible, "
       "otherwise correct with PgUp/PgDn buttons."},
      {msgInstrMaxSpeed, "Maximum vehicle speed"},
      {msgInstrHintMaxSpeed,
       "Set the limit for the vehicle speed limitation using PgUp/PgDn buttons"},
      {msgFcTitle, "Autodetect COM port."},
      {msgFcNotTested, "Not tested."},
      {msgModeTorque, "Torque Mode (default)"},
      {msgLp3dNotSupported, "This R5-CU does not support 3D load profile."},
      {msgOwnerLine, "Copyright (C) HalvoDadidu. All rights reserved."},
  };
  for (const Case& c : cases) {
    // Each text must match byte for byte, leading and trailing blanks included.
    EXPECT_EQ(Msg(c.key), c.text) << "key " << static_cast<int>(c.key);
  }
  // The program's own texts follow the inherited ones.
  EXPECT_EQ(msgOwnerLine + 1, msgRecoverTitle);
}

TEST(CatalogueTest, TemplatesFormat) {
  struct Case {
    MsgKey key;
    std::vector<FormatArg> args;
    std::string expected;
  };
  // The date template pads each number to two digits, so 1, 2, 9 gives 01.02.09, while the hours
  // template leaves 1234 and 5 as they are.
  const std::vector<Case> cases = {
      {msgErrPortUnavailable, {std::int64_t{7}}, "Port COM7 does not exist or is already used."},
      {msgMinutesFmt, {std::int64_t{5}}, "5 min."},
      {msgRecordedAtFmt,
       {std::int64_t{1}, std::int64_t{2}, std::int64_t{9}},
       "Recorded at: 01.02.09"},
      {msgRecordedAtFmt,
       {std::int64_t{31}, std::int64_t{12}, std::int64_t{99}},
       "Recorded at: 31.12.99"},
      {msgHoursMinutesFmt, {std::int64_t{1234}, std::int64_t{5}}, "1234h 5m"},
      {msgListMissingUsingDefault,
       {std::string("V12.lst")},
       "There is no file `V12.lst` with parameter list. Using parameters from `Default.lst`."},
  };
  for (const Case& c : cases) {
    std::string got;
    // MsgFormat takes a braced list, so each argument count needs its own call; the switch covers
    // the counts the cases use, 1 to 3.
    switch (c.args.size()) {
      case 1:
        got = MsgFormat(c.key, {c.args[0]});
        break;
      case 2:
        got = MsgFormat(c.key, {c.args[0], c.args[1]});
        break;
      case 3:
        got = MsgFormat(c.key, {c.args[0], c.args[1], c.args[2]});
        break;
      default:
        // Any other count is a mistake in the table of cases, not in the catalogue.
        FAIL() << "case with " << c.args.size() << " arguments";
    }
    EXPECT_EQ(got, c.expected) << "key " << static_cast<int>(c.key);
  }
}

TEST(CatalogueTest, Arrays) {
  struct Case {
    MsgKey first;
    MsgKey last;
    int size;
    std::string_view first_text;
    std::string_view last_text;
  };
  // Each row names an array's first and last keys, its length and the texts at both ends.
  const std::vector<Case> cases = {
      {msgTxtLoadProfileRow, msgTxtLoadProfileRowLast, 5, "LoadProfile3D_0:", "LoadProfile3D_4:"},
      {msgLineStyleName, msgLineStyleNameLast, 4, "Solid line", "Dash-Dot line"},
      {msgInChannelLabel, msgInChannelLabelLast, 15, "Channel #1", "Channel #15"},
      {msgInstrName, msgInstrNameLast, 3, "RPM calibration", "Idle speed setting"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_text);
    EXPECT_EQ(MsgArraySize(c.first), c.size);
    // The last key sits size - 1 keys after the first, so an array's enumerators are consecutive.
    EXPECT_EQ(c.last - c.first + 1, c.size);
    EXPECT_EQ(Msg(c.first), c.first_text);
    EXPECT_EQ(MsgItem(c.first, 0), c.first_text);
    // MsgItem(first, i) gives the text of key first + i for each i inside the run.
    EXPECT_EQ(MsgItem(c.first, c.size - 1), c.last_text);
    EXPECT_EQ(Msg(c.last), c.last_text);
    // The neighbours of an array must not leak into it.
    EXPECT_TRUE(MsgItem(c.first, c.size).empty());
    EXPECT_TRUE(MsgItem(c.first, -1).empty());
  }
  EXPECT_EQ(MsgItem(msgLineStyleName, 1), "Dash line");
  EXPECT_EQ(MsgItem(msgLineStyleName, 2), "Dot line");
  EXPECT_EQ(MsgItem(msgInstrName, 1), "Thermometer calibration");
  EXPECT_EQ(Msg(msgGsSetDefault), "Set to default");
  EXPECT_EQ(Msg(msgInNetwork), "Network");
}

TEST(CatalogueTest, ChannelLabelsFollowTheirIndex) {
  for (int i = 0; i < 15; ++i) {
    // Labels count from 1 while indexes count from 0: index i holds "Channel #" followed by i + 1.
    EXPECT_EQ(MsgItem(msgInChannelLabel, i), "Channel #" + std::to_string(i + 1));
  }
  EXPECT_EQ(MsgItem(msgInChannelLabel, 14), "Channel #15");
  EXPECT_TRUE(MsgItem(msgInChannelLabel, 15).empty());
  for (int i = 0; i < 5; ++i) {
    // Load profile rows keep the index itself, 0 to 4.
    EXPECT_EQ(MsgItem(msgTxtLoadProfileRow, i), "LoadProfile3D_" + std::to_string(i) + ":");
  }
}

TEST(CatalogueTest, PlainKeyIsAnArrayOfOne) {
  EXPECT_EQ(MsgArraySize(msgAppTitle), 1);
  EXPECT_EQ(MsgItem(msgAppTitle, 0), "VNA-ORV");
  EXPECT_TRUE(MsgItem(msgAppTitle, 1).empty());
  // The last entry of an array is a plain key of its own: indexing on from it must not run into
  // the following entry.
  EXPECT_EQ(MsgArraySize(msgInstrNameLast), 1);
  EXPECT_TRUE(MsgItem(msgInstrNameLast, 1).empty());
  // msgOwnerLine is a plain key with more keys after it, so index 1 must stay empty rather than
  // return the next entry.
  EXPECT_TRUE(MsgItem(msgOwnerLine, 1).empty());
}

TEST(CatalogueTest, KeysOutsideTheCatalogueGiveNothing) {
  for (int k :
       {-1, -1000, static_cast<int>(kMsgKeyCount), static_cast<int>(kMsgKeyCount) + 1, 1 << 30}) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(Msg(KeyAt(k)).empty());
    EXPECT_EQ(MsgArraySize(KeyAt(k)), 0);
    EXPECT_TRUE(MsgItem(KeyAt(k), 0).empty());
    EXPECT_TRUE(MsgWide(KeyAt(k)).empty());
    // Even with an argument supplied, formatting an unknown key gives an empty string.
    EXPECT_TRUE(MsgFormat(KeyAt(k), {std::int64_t{1}}).empty());
  }
  // An array key near the end must not index past the table.
  EXPECT_TRUE(MsgItem(msgOwnerLine, 1 << 30).empty());
}

TEST(CatalogueTest, TabAndLiteralBackslash) {
  const std::string_view header = Msg(msgTxtLoadProfileHeader);
  // The text holds a real tab and a backslash followed by r, not a carriage return.
  EXPECT_EQ(header, "LoadProfile3D_Header:\tbeta\\rpm");
  // 30 bytes: 21 for "LoadProfile3D_Header:", one tab, and eight for beta\rpm with its single
  // backslash.
  EXPECT_EQ(header.size(), 30u);
  EXPECT_EQ(header.find('\t'), 21u);
  EXPECT_EQ(header.find('\r'), std::string_view::npos);
  EXPECT_EQ(Msg(msgLp3dAxes), "beta\\rpm");
  EXPECT_EQ(Msg(msgLp3dAxes).size(), 8u);
}

TEST(CatalogueTest, CalibrationTextsWiden) {
  const std::u16string temp = MsgWide(msgInstrHintTemp);
  EXPECT_EQ(temp,
            u"Temperature instrument should display 105\u00B0C/221\u00B0F. Please correct with "
            u"PgUp/PgDn buttons.");
  // The degree sign appears twice, one UTF-16 unit each.
  EXPECT_EQ(std::count(temp.begin(), temp.end(), u'\u00B0'), 2);
  // In UTF-8 each degree sign takes the two bytes C2 B0, so the 11 characters of "105°C/221°F"
  // span 13 bytes starting at offset 38.
  EXPECT_EQ(Msg(msgInstrHintTemp).substr(38, 13),
            "105\xC2\xB0"
            "C/221\xC2\xB0"
            "F");
  EXPECT_EQ(MsgWide(msgInstrIdleSpeed), u"Idle speed");
  // MsgWide also works for plain ASCII entries.
  EXPECT_EQ(MsgWide(msgInstrName), u"RPM calibration");
}

TEST(CatalogueTest, EveryEntryHasAPlainText) {
  // Every key from 0 to kMsgKeyCount - 1 is visited, so every entry but msgLblEmpty must have some
  // text.
  for (int k = 0; k < kMsgKeyCount; ++k) {
    SCOPED_TRACE(k);
    const std::string_view text = Msg(KeyAt(k));
    // msgLblEmpty is the one entry allowed to be empty, and with no bytes it needs no byte check.
    if (k == msgLblEmpty) continue;
    EXPECT_FALSE(text.empty());
    // Only the calibration texts carry a character beyond ASCII, and the load profile header
    // its one tab; anything else would be a stray character in the table.
    for (char ch : text) {
      // The cast to unsigned makes bytes of 0x80 and above compare by their value rather than as
      // negative chars.
      const auto byte = static_cast<unsigned char>(ch);
      if (byte >= 0x80) {
        EXPECT_TRUE(InCalibrationGroup(k));
      } else if (byte < 0x20) {
        EXPECT_EQ(k, msgTxtLoadProfileHeader);
        EXPECT_EQ(byte, '\t');
      }
    }
  }
}

}  // namespace
}  // namespace orv
