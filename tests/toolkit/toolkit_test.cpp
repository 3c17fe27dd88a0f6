// The toolkit seam's contract, one suite for every backend: written against toolkit.h and the
// small driver alone, and linked once with each backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/toolkit/driver.h"
#include "ui/toolkit/toolkit.h"

namespace quillora::toolkit {
namespace {

namespace driver = quillora::toolkitdriver;

// The controls as the suite creates them; a backend knows no number by name, so one control
// goes under a number the program never uses.
constexpr Control List = Control::AlphabetSelector;
constexpr Control Box = Control::IgnoreCaseBox;
constexpr Control Field = Control::InputField;
constexpr Control Other = static_cast<Control>(7);
const FieldOptions Fields = FieldOption::MultiLine | FieldOption::VerticalScrollBar |
                            FieldOption::HorizontalScrollBar | FieldOption::AutoVerticalScroll;

/// One event as the loop sees it: the value, then the control and type asked for right after.
struct Reported {
  Event value;
  int control;
  int type;
  bool operator==(const Reported&) const = default;
};

// googletest finds this by argument-dependent lookup, so a failed comparison of event lists prints
// three numbers per event instead of raw bytes.
void PrintTo(const Reported& reported, std::ostream* out) {
  *out << "{" << static_cast<int>(reported.value) << ", " << reported.control << ", "
       << reported.type << "}";
}

Reported Change(Control control) {
  return {Event::ControlEvent, static_cast<int>(control), static_cast<int>(EventType::TypeChange)};
}
Reported ClickOf(Control control) {
  return {Event::ControlEvent, static_cast<int>(control), static_cast<int>(EventType::TypeClick)};
}

// Gives each test a newly initialized toolkit with one window, a list, a check box and two fields.
// Tests act on the controls and then compare what Events or ChangesAndClicks collects; both drain
// the queue, so an event is seen by one call only.
class ToolkitContract : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed assertion leaves SetUp at once and googletest skips the test body, but TearDown
    // still runs.
    ASSERT_TRUE(Initialize({.name = "quillora-toolkit-tests", .desktopId = u"", .icon = 1}))
        << FailureReason();
    ASSERT_TRUE(
        OpenWindow({0, 0, 640, 480}, u"Toolkit", WindowOption::TitleBar | WindowOption::SystemMenu))
        << FailureReason();
    CreateDropDownList(List, {20, 0, 620, 20});
    CreateCheckBox(Box, {0, 0, 20, 20}, u"");
    CreateTextField(Field, {0, 20, 640, 230}, u"", Fields);
    CreateTextField(Other, {0, 250, 640, 230}, u"start", Fields);
    Events();  // whatever opening the window raised
  }

  void TearDown() override {
    // ShutDownLeavesNothingToRead has already destroyed the tooltip and the window by now, so both
    // calls must tolerate being repeated.
    DestroyToolTip();
    DestroyWindow();
    Release();
  }

  /// The control events and close requests returned until the platform has nothing left.
  static std::vector<Reported> Events() {
    std::vector<Reported> events;
    driver::RunUntilIdle([&events](Event value) {
      // Other values are platform messages that differ between backends. An empty result therefore
      // means no control event and no close request, not that nothing at all was returned.
      if (value == Event::ControlEvent || value == Event::CloseWindowEvent) {
        // The control and type must be read here, before the next WaitForEvent: they describe the
        // latest control event, so reading them after the loop would give every entry the same
        // pair.
        events.push_back(
            {value, static_cast<int>(EventControl()), static_cast<int>(CurrentEventType())});
      }
    });
    return events;
  }

  /// Only the changes and clicks: text fields report focus and other notifications as well.
  static std::vector<Reported> ChangesAndClicks() {
    std::vector<Reported> kept;
    for (const Reported& event : Events()) {
      const bool loopType = event.type == static_cast<int>(EventType::TypeChange) ||
                            event.type == static_cast<int>(EventType::TypeClick);
      // A close request is kept whatever its type says, because that type is only left over from
      // the latest control event.
      if (event.value != Event::ControlEvent || loopType) kept.push_back(event);
    }
    return kept;
  }
};

// SetUp has already created the controls, one of them with text, and drained the queue. Both
// values still being -1 shows that none of this counts as a control event.
TEST_F(ToolkitContract, NoControlEventBeforeTheFirst) {
  EXPECT_EQ(static_cast<int>(EventControl()), -1);
  EXPECT_EQ(static_cast<int>(CurrentEventType()), -1);
  EXPECT_FALSE(EscapeHeld());
}

struct TextCase {
  const char* name;
  std::u16string text;
};

// Prints the name alone, so a failing LongLine row does not put its 100000 units into the output.
void PrintTo(const TextCase& row, std::ostream* out) { *out << row.name; }

class FieldText : public ToolkitContract, public ::testing::WithParamInterface<TextCase> {};

// Whatever units go in come out, in every field; the program's writes raise nothing.
TEST_P(FieldText, ComesBackUnitForUnit) {
  for (const Control number : {Field, Other}) {
    // Other already holds "start", so for it the Empty row also shows that writing an empty text
    // clears a field.
    SetText(number, GetParam().text);
    EXPECT_EQ(GetText(number), GetParam().text) << static_cast<int>(number);
  }
  EXPECT_EQ(Events(), std::vector<Reported>{});
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FieldText,
    ::testing::Values(TextCase{"Empty", u""}, TextCase{"Ascii", u"Hello, World"},
                      TextCase{"SurrogatePair", u"a\U0001D4D0b"},
                      TextCase{"LoneHighSurrogate", std::u16string{u'a', 0xD835, u'b'}},
                      TextCase{"LoneLowSurrogate", std::u16string{0xDC00, u'z'}},
                      TextCase{"NoBreakSpaces", u"a\u00A0b\u00A0"}, TextCase{"Tabs", u"\tx\t"},
                      TextCase{"ByteOrderMark", u"\uFEFFx"},
                      TextCase{"LongLine", std::u16string(100000, u'Z')}),
    [](const ::testing::TestParamInfo<TextCase>& row) { return row.param.name; });

TEST_F(ToolkitContract, FieldStartsWithItsCreationText) {
  EXPECT_EQ(GetText(Other), u"start");
  EXPECT_EQ(GetText(Field), u"");
}

struct ListCase {
  const char* name;
  // Position and text of each AppendEntry call, in call order; -1 appends.
  std::vector<std::pair<int, std::u16string>> appended;
  // Indices passed to SelectEntry one after another, including ones the list must refuse.
  std::vector<int> selected;
  // The whole list expected afterwards, from top to bottom.
  std::vector<std::u16string> entries;
  std::u16string text;
};

void PrintTo(const ListCase& row, std::ostream* out) { *out << row.name; }

class ListEntries : public ToolkitContract, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ListEntries, HoldWhatWasAppendedAndShowTheSelection) {
  const ListCase& row = GetParam();
  for (const auto& [position, text] : row.appended) AppendEntry(List, position, text);
  for (const int index : row.selected) SelectEntry(List, index);
  // Checked before the loop below, which moves the selection itself.
  EXPECT_EQ(GetText(List), row.text);
  EXPECT_EQ(Events(), std::vector<Reported>{}) << "the program's own writes raised events";

  // Each entry, then one index past the last, which must keep the last selected.
  for (std::size_t i = 0; i < row.entries.size(); ++i) {
    // The text of a list is its selected entry, so selecting each index in turn is how the suite
    // reads the contents back.
    SelectEntry(List, static_cast<int>(i));
    EXPECT_EQ(GetText(List), row.entries[i]) << "entry " << i;
  }
  // With entries a, b and c this asks for index 3, and the text must stay "c". A surplus entry
  // would be selected here and show up as a different text.
  SelectEntry(List, static_cast<int>(row.entries.size()));
  EXPECT_EQ(GetText(List), row.entries.empty() ? u"" : row.entries.back())
      << "the list holds more entries than expected";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ListEntries,
    ::testing::Values(
        ListCase{
            "AppendedInOrder", {{-1, u"a"}, {-1, u"b"}, {-1, u"c"}}, {1}, {u"a", u"b", u"c"}, u"b"},
        ListCase{"InsertedAtTheFront", {{-1, u"b"}, {0, u"a"}}, {0}, {u"a", u"b"}, u"a"},
        ListCase{"PositionPastTheEndAppends", {{-1, u"a"}, {99, u"b"}}, {1}, {u"a", u"b"}, u"b"},
        ListCase{"PositionBelowMinusOneIsIgnored", {{-1, u"a"}, {-2, u"x"}}, {0}, {u"a"}, u"a"},
        ListCase{"DuplicatesAndEmptyEntriesStay",
                 {{-1, u"x"}, {-1, u""}, {-1, u"x"}},
                 {2},
                 {u"x", u"", u"x"},
                 u"x"},
        ListCase{"EntryAboveTheBasicPlane",
                 {{-1, u"\U0001D49C\U0001D49D"}},
                 {0},
                 {u"\U0001D49C\U0001D49D"},
                 u"\U0001D49C\U0001D49D"},
        ListCase{"NothingSelectedAtFirst", {{-1, u"a"}}, {}, {u"a"}, u""},
        ListCase{"EmptyListSelectsNothing", {}, {0}, {}, u""},
        ListCase{"IndexPastTheEndKeepsTheSelection",
                 {{-1, u"a"}, {-1, u"b"}},
                 {0, 5},
                 {u"a", u"b"},
                 u"a"},
        ListCase{"NegativeIndexKeepsTheSelection",
                 {{-1, u"a"}, {-1, u"b"}},
                 {1, -1},
                 {u"a", u"b"},
                 u"b"}),
    [](const ::testing::TestParamInfo<ListCase>& row) { return row.param.name; });

// A list shows what fits of a long entry, and still gives it whole.
TEST_F(ToolkitContract, LongEntryIsGivenWhole) {
  std::u16string entry;
  for (int i = 0; i < 1 << 19; ++i) entry += i % 3 == 0 ? u"\U0001D4D0" : u"e\u0301";
  AppendEntry(List, -1, u"short");
  AppendEntry(List, -1, entry);
  SelectEntry(List, 1);
  EXPECT_EQ(GetText(List), entry);
  SelectEntry(List, 0);
  EXPECT_EQ(GetText(List), u"short");
  AppendEntry(List, 0, u"first");
  SelectEntry(List, 2);
  EXPECT_EQ(GetText(List), entry);
  EXPECT_EQ(Events(), std::vector<Reported>{});
}

// Entries set as views replace what the list had, with none selected, and stay the caller's
// texts: the selected one is read where the caller keeps it, not from a copy.
TEST_F(ToolkitContract, SetEntriesReadsTheCallersTexts) {
  std::u16string entry;
  for (int i = 0; i < 1 << 19; ++i) entry += i % 3 == 0 ? u"\U0001D4D0" : u"e\u0301";
  const std::vector<std::u16string> texts = {entry, u"", u"b"};
  AppendEntry(List, -1, u"old");
  SelectEntry(List, 0);
  SetEntries(List, {texts.begin(), texts.end()});
  EXPECT_EQ(GetText(List), u"");
  EXPECT_TRUE(SelectedEntry(List).empty());
  for (std::size_t k = 0; k < texts.size(); ++k) {
    SelectEntry(List, static_cast<int>(k));
    EXPECT_EQ(SelectedEntry(List).data(), texts[k].data()) << "entry " << k << " was copied";
    EXPECT_EQ(GetText(List), texts[k]) << "entry " << k;
  }
  SelectEntry(List, 3);
  EXPECT_EQ(GetText(List), u"b") << "the list kept an entry it had before";
  EXPECT_EQ(SelectedEntry(Field), u"");
  EXPECT_EQ(Events(), std::vector<Reported>{});
}

// Operations on a number without a control, or on a control of another kind, read empty and
// change nothing.
TEST_F(ToolkitContract, OperationsOutsideTheirKindDoNothing) {
  // SetUp creates no control under these numbers; -1 is also what EventControl gives before the
  // first control event.
  for (const int value : {-1, 5, 99}) {
    const auto number = static_cast<Control>(value);
    SetText(number, u"x");
    AppendEntry(number, -1, u"x");
    SelectEntry(number, 0);
    AttachToolTip(number, u"tip");
    SetAccessibleName(number, u"name");
    EXPECT_EQ(GetText(number), u"") << value;
    EXPECT_EQ(GetState(number), 0) << value;
  }
  AppendEntry(List, -1, u"entry");
  SelectEntry(List, 0);
  // A list takes no text of its own: a write that matches no entry leaves the selection alone.
  SetText(List, u"not an entry");
  EXPECT_EQ(GetText(List), u"entry");
  AppendEntry(Field, -1, u"not text");
  SelectEntry(Field, 0);
  EXPECT_EQ(GetText(Field), u"");
  EXPECT_EQ(GetState(Field), 0);
  EXPECT_EQ(GetState(List), 0);
  // On a check box the text is the caption, and writing it must not touch the checked state.
  SetText(Box, u"caption");
  EXPECT_EQ(GetText(Box), u"caption");
  EXPECT_EQ(GetState(Box), 0);
  EXPECT_EQ(Events(), std::vector<Reported>{});
}

// Tries the same kind and then another kind under the taken number. The old text shows that the
// first field was kept, and the write shows that the number still leads to a working control.
TEST_F(ToolkitContract, SecondCreationUnderANumberIsIgnored) {
  CreateTextField(Other, {0, 0, 10, 10}, u"second", Fields);
  CreateCheckBox(Other, {0, 0, 10, 10}, u"second");
  EXPECT_EQ(GetText(Other), u"start");
  SetText(Other, u"written");
  EXPECT_EQ(GetText(Other), u"written");
}

struct ActionCase {
  const char* name;
  // A plain function pointer, as is check, so the lambdas in the rows capture nothing and reach
  // the controls through the constants above.
  void (*act)();
  Reported event;
  // Runs after the events are drained, when the action has taken effect.
  void (*check)();
};

void PrintTo(const ActionCase& row, std::ostream* out) { *out << row.name; }

class UserActions : public ToolkitContract, public ::testing::WithParamInterface<ActionCase> {};

// Each user action raises one event of its control, under the type the loop looks for.
TEST_P(UserActions, RaiseOneEventOfTheirControl) {
  AppendEntry(List, -1, u"first");
  AppendEntry(List, -1, u"second");
  // The Down arrow needs an entry below the selected one to move to.
  SelectEntry(List, 0);
  // Empties the queue so that the comparison below sees only what the action raised.
  Events();
  GetParam().act();
  // Compares the whole list, so a second event from the same action fails as surely as a missing
  // one.
  EXPECT_EQ(ChangesAndClicks(), std::vector<Reported>{GetParam().event});
  GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(
    Actions, UserActions,
    ::testing::Values(ActionCase{"ClickOnTheBox", [] { driver::Click(Box); }, ClickOf(Box),
                                 [] { EXPECT_EQ(GetState(Box), 1); }},
                      ActionCase{"DownArrowInTheList", [] { driver::PressDown(List); },
                                 Change(List), [] { EXPECT_EQ(GetText(List), u"second"); }},
                      ActionCase{"CharacterTypedIntoAField",
                                 [] { driver::TypeCharacter(Field, u'q'); }, Change(Field),
                                 [] { EXPECT_EQ(GetText(Field), u"q"); }},
                      ActionCase{"CharacterTypedIntoAnyNumber",
                                 [] { driver::TypeCharacter(Other, u'q'); }, Change(Other),
                                 [] {
                                   EXPECT_EQ(GetText(Other).size(), 6u);
                                   EXPECT_NE(GetText(Other).find(u'q'), std::u16string::npos);
                                 }}),
    [](const ::testing::TestParamInfo<ActionCase>& row) { return row.param.name; });

// Typed and pasted pieces: surrogate pairs, lone surrogates, letters outside Latin.
const std::vector<std::u16string> Pieces{
    u"A",
    u"ab",
    u"Hello, World",
    u" ",
    u"\U0001D4D0",
    std::u16string{0xD835},
    std::u16string{0xDC00},
    u"\u00E4\u00C4",
    u"\u0394\u0411",
};

class RandomEdits : public ToolkitContract, public ::testing::WithParamInterface<unsigned> {};

// After any sequence of what a user does (typing, deleting, pasting over a selection, undo),
// the text before with each reported change applied is the text now. `Field` is edited by the
// user alone, as the input is; `Other` by the user and by ReplaceText, as the result is.
TEST_P(RandomEdits, ChangesTakenGiveTheTextNow) {
  std::mt19937 random(GetParam());
  const auto below = [&](std::size_t bound) {
    return bound == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % bound);
  };
  const auto piece = [&] { return Pieces[below(Pieces.size())]; };
  std::map<Control, std::u16string> known;
  for (const Control number : {Field, Other}) {
    EXPECT_TRUE(TakeChange(number).whole) << "a new field is reported as whole";
    EXPECT_TRUE(TakeChange(number).None());
    known[number] = GetText(number);
  }
  std::string done;
  for (int step = 0; step < 80; ++step) {
    // Now and then two edits wait for one look, as when keys come faster than a refresh.
    const std::size_t edits = below(4) == 0 ? 2 : 1;
    for (std::size_t edit = 0; edit < edits; ++edit) {
      const Control number = below(4) == 0 ? Other : Field;
      const std::size_t length = GetText(number).size();
      const std::size_t anchor = below(length + 1);
      driver::Select(number, anchor, below(2) == 0 ? anchor : below(length + 1));
      done += number == Field ? "input: " : "other: ";
      switch (below(7)) {
        case 0:
        case 1:
          done += "type; ";
          driver::Type(number, piece());
          break;
        case 2:
          done += "Backspace; ";
          driver::Press(number, driver::Key::Backspace);
          break;
        case 3:
          done += "Delete; ";
          driver::Press(number, driver::Key::Delete);
          break;
        case 4:
          done += "Enter; ";
          driver::Press(number, driver::Key::Enter);
          break;
        case 5:
          done += "paste; ";
          driver::Paste(number, piece() + (below(2) == 0 ? u"x\ny" : u"") + piece());
          break;
        default:
          done += "undo; ";
          driver::Undo(number);
          break;
      }
    }
    Events();
    for (const Control number : {Field, Other}) {
      const TextChange change = TakeChange(number);
      const std::u16string now = GetText(number);
      std::u16string& before = known[number];
      if (change.whole) {
        // Only a field the program wrote into may lose track of its text.
        ASSERT_EQ(number, Other) << "seed " << GetParam() << " after " << done;
        before = now;
      } else {
        ASSERT_LE(change.start + change.removed, before.size()) << done;
        ASSERT_EQ(before.size() - change.removed + change.inserted, now.size()) << done;
        before.replace(change.start, change.removed,
                       GetText(number, change.start, change.inserted));
        ASSERT_EQ(before, now) << "seed " << GetParam() << " after " << done;
      }
      EXPECT_TRUE(TakeChange(number).None());
      const std::size_t start = below(now.size() + 2);
      const std::size_t count = below(3) == 0 ? ToEnd : below(now.size() + 2);
      EXPECT_EQ(GetText(number, start, count), now.substr(std::min(start, now.size()), count))
          << start << "+" << count;
    }
    // The program writes a span of the other field, as a refresh writes the result; that is
    // neither an event nor a change to report.
    if (below(2) == 0) {
      std::u16string& before = known[Other];
      const std::size_t start = below(before.size() + 2);
      const std::size_t count =
          below(3) == 0 ? ToEnd : below(before.size() - std::min(start, before.size()) + 2);
      const std::u16string text = below(4) == 0 ? u"x\ny" : piece();
      done += "written; ";
      ReplaceText(Other, start, count, text);
      const std::size_t from = std::min(start, before.size());
      before.replace(from, std::min(count, before.size() - from), text);
      ASSERT_EQ(GetText(Other), before) << "seed " << GetParam() << " after " << done;
      EXPECT_TRUE(TakeChange(Other).None());
      EXPECT_EQ(Events(), std::vector<Reported>{});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomEdits, ::testing::Range(1u, 9u));

// A close request is reported and nothing else: the window stays, and the latest control
// event's control and type stay as they were.
TEST_F(ToolkitContract, CloseRequestIsReportedWithoutAControlOfItsOwn) {
  driver::Click(Box);
  driver::RequestClose();
  const std::vector<Reported> events = ChangesAndClicks();
  // The request brings no control of its own, so it is expected with the Box and click type of the
  // event before it.
  const Reported closed{Event::CloseWindowEvent, static_cast<int>(Box),
                        static_cast<int>(EventType::TypeClick)};
  EXPECT_EQ(events, (std::vector<Reported>{ClickOf(Box), closed}));
  // A write that reads back shows that the controls outlived the request; closing is left to the
  // program.
  SetText(Field, u"still there");
  EXPECT_EQ(GetText(Field), u"still there");
}

TEST_F(ToolkitContract, ShutDownLeavesNothingToRead) {
  // Fills the field first, so that the empty text read below can only come from the window being
  // gone.
  SetText(Field, u"text");
  DestroyToolTip();
  DestroyWindow();
  EXPECT_EQ(GetText(Field), u"");
  EXPECT_EQ(GetState(Box), 0);
  // Writing after the end must be harmless as well, and must not leave a text to be read back.
  SetText(Field, u"ignored");
  EXPECT_EQ(GetText(Field), u"");
}

}  // namespace
}  // namespace quillora::toolkit
