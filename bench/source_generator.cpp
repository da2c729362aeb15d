/*
 * Produces a stream of assembler source lines from a seed, one line for each call of NextLine.
 * Lines are made in blocks: when the queue pending_ is empty, MakeChunk picks a block maker by
 * weighted chance, and that maker queues a run of related lines which later calls hand out in
 * order. The makers build text from the expression and name functions, which take their choices
 * from Next through Below and Chance. All of them advance the one state_, so adding or removing a
 * single draw changes everything generated after it for the same seed.
 */
#include "source_generator.h"

#include <iterator>

namespace varnoske::bench {

namespace {

constexpr const char* kLabelWords[] = {
    "START", "LOOP",  "WAIT",  "INIT",  "SCAN",     "KEYIN", "DISP",  "TIMER", "NEXT",  "READ",
    "WRITE", "DELAY", "CHECK", "SHIFT", "COUNT_UP", "BEEP",  "DONE?", "RETRY", "FETCH", "STORE",
};

constexpr const char* kConstantWords[] = {
    "PORT", "KEYPORT", "LEDPORT", "MASK",  "LIMIT", "DIGITS", "BUF_SIZE", "TICKS",
    "MODE", "SPEED",   "TABLE",   "FLAGS", "BITS",  "VALUE",  "OFFSET",   "STEP?",
};

// Some words carry an unpaired apostrophe, double quotes or a second semicolon, so comments hold
// characters that mean something elsewhere in a statement.
constexpr const char* kCommentWords[] = {
    "load",  "the",   "next",    "digit", "from",  "RAM",  "into",       "A",   "port", "bit",   "set",
    "clear", "carry", "flag",    "loop",  "until", "done", "wait",       "for", "key",  "don't", "count",
    "down",  "x2",    "(table)", "-->",   "0FFH",  "'a'",  "\"quoted\"", ";",   "=",
};

// No word may contain a single quote, since TextString puts the words between single quotes and a
// quote inside would end the text early. Semicolons, commas and a tab are present on purpose as
// plain text.
constexpr const char* kTextWords[] = {
    "Hello",      "world",   "PRESS", "KEY",       "Error", "ok",  "a;b", "say \"hi\"",
    "0123456789", "TLCS-42", "x,y",   "tab\there", "%",     "@HL", "#5",  "END",
};

// Takes the length from the array type, so a word added to a list is drawn from without any other
// change. It returns int because Below takes one.
template <typename T, std::size_t N>
constexpr int Count(const T (&)[N]) {
  return int(N);
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Digits come out lowest first and are put in front: 26 gives A, then 1, so "1A". The loop tests
// at its end, so 0 still gives "0" and not an empty text.
std::string Hex(unsigned value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  return text;
}

// Works for bases 2 to 10 only, as each digit is counted up from '0'. For example 10 in base 8
// gives 2, then 1, so "12".
std::string InBase(unsigned value, unsigned base) {
  std::string text;
  do {
    text.insert(text.begin(), char('0' + value % base));
    value /= base;
  } while (value != 0);
  return text;
}

// Statements whose translation reports exactly one fault each.
constexpr const char* kFaultyStatements[] = {
    "\tLD\tA B",            // missing comma
    "\tLD\tA @HL\t; oops",  // missing comma, comment behind
    "\tXYZ\t5",             // unknown mnemonic with an operand
    "NEXT\tLD\tA,#1",       // label without its colon
};

}  // namespace

SourceGenerator::SourceGenerator(std::uint64_t seed, long long faultEvery) : state_(seed), faultEvery_(faultEvery) {}

// The text is made once and lives until the program ends. This line does not pass through
// NextLine, so it is neither counted in linesMade_ nor ever replaced by a faulty statement.
const std::string& SourceGenerator::LastLine() {
  static const std::string kLast = "\tEND\tSTART";
  return kLast;
}

// The returned reference is to line_, which the next call overwrites, so a caller that needs the
// line for longer must copy it.
const std::string& SourceGenerator::NextLine() {
  ++linesMade_;
  while (pending_.empty()) MakeChunk();
  line_ = std::move(pending_.front());
  pending_.pop_front();
  if (faultEvery_ > 0 && linesMade_ % faultEvery_ == 0) {
    line_ = kFaultyStatements[faultsMade_ % Count(kFaultyStatements)];
    ++faultsMade_;
  }
  return line_;
}

// The state moves on by a fixed step and the result is a scrambled copy of it, so the
// multiplications never feed back into state_. Unsigned arithmetic wraps around, which the method
// relies on.
std::uint64_t SourceGenerator::Next() {
  // splitmix64
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// n must be above zero, as it is the divisor. Each call uses up one random number, even when n is
// 1.
int SourceGenerator::Below(int n) { return int(Next() % std::uint64_t(n)); }

// Below(100) gives 0 to 99, so 0 percent is never true and 100 percent is always true.
bool SourceGenerator::Chance(int percent) { return Below(100) < percent; }

// --- Names, numbers and expressions ----------------------------------------

std::string SourceGenerator::Name(const char* const* words, int count) {
  // Seven names in ten get a number from 0 to 99, such as LOOP or LOOP42. Names are drawn without
  // a record of earlier ones, so they can repeat, and a name used in an operand need not be
  // defined anywhere in the source.
  std::string name = words[Below(count)];
  if (Chance(70)) name += std::to_string(Below(100));
  return name;
}

std::string SourceGenerator::LabelName() { return Name(kLabelWords, Count(kLabelWords)); }

std::string SourceGenerator::ConstantName() { return Name(kConstantWords, Count(kConstantWords)); }

std::string SourceGenerator::Number() {
  // The value stays within one byte, 0 to 255. The limits below are cumulative: kind under 30 is
  // decimal, 30 to 57 is the H suffix, and so on up to the character literal for the last ten.
  unsigned value = unsigned(Below(256));
  int kind = Below(100);
  if (kind < 30) return std::to_string(value);
  if (kind < 58) {  // 0FFH, 1AH, 00FH
    std::string digits = Hex(value);
    // A number that begins with a letter needs the leading zero or it would read as a name: 255
    // becomes 0FFH. Of the others one in five gets a zero as well, so 26 is 1AH or 01AH.
    if (digits[0] > '9' || Chance(20)) digits.insert(0, "0");
    return digits + "H";
  }
  if (kind < 60) return "0" + Hex(value) + "X";
  // The remainder keeps binary numbers to six digits at most: 255 becomes 63, written 111111B.
  if (kind < 68) return InBase(value % 64, 2) + "B";
  if (kind < 74) return InBase(value, 8) + (Chance(50) ? "Q" : "O");
  if (kind < 78) return std::to_string(value) + "D";
  if (kind < 90) {  // H'FF, X'1F, D'99, Q'17, O'17, B'101
    switch (Below(6)) {
      case 0: return "H'" + Hex(value);
      case 1: return "X'" + Hex(value);
      case 2: return "D'" + std::to_string(value);
      case 3: return "Q'" + InBase(value, 8);
      case 4: return "O'" + InBase(value, 8);
      default: return "B'" + InBase(value % 16, 2);
    }
  }
  static constexpr char kLiteralChars[] = "AZaz09 ?\"*-+";
  // The size of the array counts its closing zero byte, so one is taken off to keep that byte from
  // being drawn. The list has no single quote, which would close the literal.
  return std::string("'") + kLiteralChars[Below(int(sizeof kLiteralChars) - 1)] + "'";
}

std::string SourceGenerator::SmallExpression() {
  int kind = Below(100);
  if (kind < 35) return ConstantName();
  if (kind < 70) return Number();
  if (kind < 80) return ConstantName() + (Chance(50) ? "+" : "-") + Number();
  if (kind < 85) return "HIGH(" + LabelName() + ")";
  if (kind < 90) return "LOW(" + LabelName() + ")";
  // Parentheses separate the word operator from its operands without blanks, as in (MASK)MOD(5).
  // The divisor runs from 2 to 10 and so is never zero.
  if (kind < 93) return "(" + ConstantName() + ")MOD(" + std::to_string(2 + Below(9)) + ")";
  if (kind < 96) return "NOT(" + ConstantName() + ")";
  if (kind < 98) return ConstantName() + "*" + std::to_string(2 + Below(7));
  return "(" + ConstantName() + ")AND(0FH)";
}

// Cases 0 to 3 share one result, which makes a plain number 4 of 14 draws; each other form has 1
// of 14.
std::string SourceGenerator::WideExpression() {
  switch (Below(14)) {
    case 0:
    case 1:
    case 2:
    case 3: return Number();
    case 4: return ConstantName() + " + " + Number();
    case 5: return ConstantName() + " SHL " + std::to_string(1 + Below(3));
    case 6: return ConstantName() + " SHR " + std::to_string(1 + Below(3));
    case 7: return ConstantName() + " MOD " + std::to_string(2 + Below(9));
    case 8: return "NOT " + ConstantName() + " AND 0FH";
    case 9: return ConstantName() + " OR 80H";
    case 10: return ConstantName() + " XOR " + Number();
    case 11: return "HIGH " + LabelName();
    case 12: return "LOW " + LabelName();
    default: return "* + " + std::to_string(Below(16));
  }
}

std::string SourceGenerator::TextString() {
  std::string text = "'";
  int words = 1 + Below(4);
  for (int i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    text += kTextWords[Below(Count(kTextWords))];
  }
  return text + "'";
}

std::string SourceGenerator::DataItem() {
  int kind = Below(100);
  if (kind < 55) return Number();
  if (kind < 80) return SmallExpression();
  if (kind < 85) return "LOW " + LabelName();
  if (kind < 90) return "HIGH " + LabelName();
  return TextString();
}

std::string SourceGenerator::Comment() {
  std::string text = ";";
  if (Chance(80)) text += ' ';
  int words = 1 + Below(8);
  for (int i = 0; i < words; ++i) {
    if (i > 0) text += ' ';
    text += kCommentWords[Below(Count(kCommentWords))];
  }
  return text;
}

// The gap is never empty, so two fields joined by it cannot run together. Spaces number 1 to 8
// before the first field and 1 to 4 between later ones.
std::string SourceGenerator::Field(bool firstField) {
  if (Chance(80)) return "\t";
  return std::string(std::size_t(firstField ? 1 + Below(8) : 1 + Below(4)), ' ');
}

// --- Statements ------------------------------------------------------------

std::string SourceGenerator::Instruction() {
  // Repeated entries act as weights: A is drawn three times in seven. The same holds for the other
  // lists in this method.
  static constexpr const char* kRegisters[] = {"A", "A", "A", "D", "H", "L", "P"};
  static constexpr const char* kMemory[] = {"@HL", "@HL", "MBR", "@DC"};
  auto reg = [&] { return std::string(kRegisters[Below(Count(kRegisters))]); };
  auto memory = [&] { return std::string(kMemory[Below(Count(kMemory))]); };
  auto immediate = [&] { return "#" + SmallExpression(); };
  auto port = [&] { return "%" + (Chance(50) ? ConstantName() : Number()); };
  auto source = [&] {
    switch (Below(5)) {
      case 0:
      case 1: return memory();
      case 2: return immediate();
      case 3: return reg();
      default: return SmallExpression();
    }
  };
  auto pair = [&](const std::string& a, const std::string& b) {
    if (Chance(94)) return a + "," + b;
    return a + (Chance(50) ? ", " : " , ") + b;
  };
  auto jumpTarget = [&] {
    int kind = Below(10);
    if (kind < 7) return LabelName();
    if (kind < 8) return LabelName() + "+" + std::to_string(1 + Below(4));
    return std::string(Chance(50) ? "*+2" : "*-1");
  };
  // CF stands alone, while every other target is followed by a bit number from 0 to 3, as in
  // @HL,2.
  auto bitTarget = [&] {
    int kind = Below(4);
    if (kind == 0) return std::string("CF");
    std::string target = kind == 1 ? "@HL" : kind == 2 ? port() : ConstantName();
    return pair(target, std::to_string(Below(4)));
  };

  std::string mnemonic;
  std::string operands;
  // Each limit below is the sum of the shares so far, so the share of a branch is its limit less
  // the one before: LD has 18 percent, ST 22 - 18 = 4, the jumps 82 - 63 = 19. Widening one branch
  // means moving all later limits, or the next branch shrinks.
  int pick = Below(100);
  if (pick < 18) {
    mnemonic = "LD";
    operands = pair(Chance(85) ? "A" : reg(), source());
  } else if (pick < 22) {
    mnemonic = "ST";
    operands = pair(Chance(80) ? "A" : immediate(), Chance(70) ? "@HL" : ConstantName());
  } else if (pick < 24) {
    mnemonic = "MOV";
    operands = pair(reg(), reg());
  } else if (pick < 27) {
    mnemonic = "IN";
    operands = pair(port(), Chance(70) ? "A" : "@HL");
  } else if (pick < 30) {
    mnemonic = "OUT";
    operands = pair(Chance(60) ? "A" : Chance(50) ? "@HL" : immediate(), port());
  } else if (pick < 32) {
    mnemonic = Chance(50) ? "LDL" : "LDH";
    operands = pair("A", "@DC");
  } else if (pick < 44) {
    static constexpr const char* kArithmetic[] = {"ADD", "ADD", "ADDC", "SUBRC", "AND", "OR", "XOR"};
    mnemonic = kArithmetic[Below(Count(kArithmetic))];
    operands = pair(Chance(80) ? "A" : "@HL", Chance(50) ? immediate() : memory());
  } else if (pick < 52) {
    mnemonic = Chance(50) ? "INC" : "DEC";
    static constexpr const char* kCounted[] = {"@HL", "L", "MBR", "A", "D"};
    operands = kCounted[Below(Count(kCounted))];
  } else if (pick < 61) {
    static constexpr const char* kBit[] = {"CLR", "SET", "TEST"};
    mnemonic = kBit[Below(Count(kBit))];
    operands = bitTarget();
  } else if (pick < 63) {
    mnemonic = "TESTP";
    operands = Chance(60) ? "CF" : "ZF";
  } else if (pick < 82) {
    static constexpr const char* kJumps[] = {"B", "BC", "BR", "BR", "BS", "BNC", "BNC", "BSS"};
    mnemonic = kJumps[Below(Count(kJumps))];
    operands = jumpTarget();
  } else if (pick < 90) {
    mnemonic = Chance(85) ? "CALLS" : "CALLSS";
    operands = Chance(90) ? LabelName() : Number();
  } else if (pick < 94) {
    mnemonic = "NOP";
  } else if (pick < 99) {
    mnemonic = "RET";
  } else {
    mnemonic = "HOLD";
  }
  std::string statement = mnemonic;
  // Statements without operands, such as NOP, get no gap, so no blanks trail behind the mnemonic.
  if (!operands.empty()) statement += Field(false) + operands;
  // Lowers the operands too, so 0FFH becomes 0ffh and the literal 'A' becomes 'a'.
  if (lowerCase_)
    for (char& c : statement) c = Lower(c);
  return statement;
}

// Joins label, statement and comment into one line and queues it. The colon is added here, so
// callers pass the bare name; a statement without a label is indented by a gap. Callers clear
// allowComment when the statement already carries a comment or should have none.
void SourceGenerator::Emit(std::string label, std::string statement, bool allowComment) {
  std::string line;
  if (!label.empty()) {
    line = label + ":";
    // About one labelled statement in a hundred follows its colon directly, as in LOOP:RET.
    if (!statement.empty()) line += Chance(1) ? "" : Field(true);
  } else if (!statement.empty()) {
    line = Field(true);
  }
  line += statement;
  if (allowComment && Chance(25)) line += (statement.empty() && label.empty() ? "" : Field(false)) + Comment();
  pending_.push_back(std::move(line));
}

void SourceGenerator::MakeRoutine() {
  // Instruction reads this flag for every statement of the routine, so it must be set before the
  // first call and is cleared again at the end.
  lowerCase_ = Chance(8);
  if (Chance(60)) {
    pending_.push_back(";");
    pending_.push_back(Comment());
    pending_.push_back(";");
  }
  std::string label = LabelName();
  if (lowerCase_)
    for (char& c : label) c = Lower(c);
  if (Chance(30)) {
    Emit(label, "");
    // Once the label has a line of its own it is emptied, otherwise the first instruction would
    // define it a second time.
    label.clear();
  }
  int length = 3 + Below(18);
  for (int i = 0; i < length; ++i) {
    Emit(label, Instruction());
    label = Chance(10) ? LabelName() : "";
    if (Chance(4)) pending_.emplace_back();
  }
  Emit("", Chance(80) ? (lowerCase_ ? "ret" : "RET") : "BR" + Field(false) + LabelName());
  pending_.emplace_back();
  lowerCase_ = false;
}

void SourceGenerator::MakeConstants() {
  if (Chance(50)) pending_.push_back(Comment());
  int length = 2 + Below(9);
  for (int i = 0; i < length; ++i) {
    std::string name = ConstantName();
    std::string word = Chance(80) ? "EQU" : "SET";
    if (Chance(5)) word = word == "EQU" ? "equ" : "set";
    // The name starts in the first column and has no colon, which is why these lines are queued
    // directly and not through Emit.
    std::string line = name + Field(true) + word + Field(false) + WideExpression();
    if (Chance(30)) line += Field(false) + Comment();
    pending_.push_back(std::move(line));
  }
  pending_.emplace_back();
}

void SourceGenerator::MakeDataTable() {
  std::string label = LabelName();
  int length = 1 + Below(6);
  for (int i = 0; i < length; ++i) {
    std::string items;
    int count = 1 + Below(8);
    for (int j = 0; j < count; ++j) {
      if (j > 0) items += Chance(90) ? "," : Chance(50) ? ", " : " , ";
      items += DataItem();
    }
    // Only the first row carries the label; the rows after it continue the same table.
    Emit(i == 0 ? label : "", "DATA" + Field(false) + items);
  }
  if (Chance(40)) Emit(LabelName(), "RES" + Field(false) + Number(), false);
  pending_.emplace_back();
}

void SourceGenerator::MakeSegmentChange() {
  switch (Below(7)) {
    case 0: Emit("", "CSEG"); break;
    case 1: Emit("", "DSEG"); break;
    case 2: Emit("", "ORG" + Field(false) + (Chance(50) ? Number() : "*+" + Number())); break;
    case 3: Emit(LabelName(), "RES" + Field(false) + Number()); break;
    case 4: {
      static constexpr const char* kRadixes[] = {"HEX", "BIN", "OCT", "DEC", "hex", "TEN"};
      Emit("", "BASE" + Field(false) + kRadixes[Below(Count(kRadixes))]);
      break;
    }
    // The statement brings its own comment, so Emit is told not to add another.
    case 5: Emit("", "CSEG" + Field(false) + Comment(), false); break;
    default: Emit("", "ORG" + Field(false) + Number()); break;
  }
}

void SourceGenerator::MakeCommentBlock() {
  int length = 1 + Below(4);
  for (int i = 0; i < length; ++i) pending_.push_back(Chance(10) ? "" : Comment());
  if (Chance(50)) pending_.emplace_back();
}

// Every maker queues at least one line, so a single call is enough to end the wait in NextLine; a
// new maker must keep to this. The shares count blocks and not lines: a routine queues at least
// five lines, a segment change exactly one, so routines fill far more than 60 percent of the
// source.
void SourceGenerator::MakeChunk() {
  int pick = Below(100);
  if (pick < 60) {
    MakeRoutine();
  } else if (pick < 72) {
    MakeConstants();
  } else if (pick < 84) {
    MakeDataTable();
  } else if (pick < 92) {
    MakeSegmentChange();
  } else {
    MakeCommentBlock();
  }
}

}  // namespace varnoske::bench
