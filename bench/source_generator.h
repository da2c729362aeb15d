// A seeded, deterministic maker of TLCS-42 sources for the benchmarks: small
// programs of routines, constant blocks and data tables, with labels,
// comments and blank lines, using every mnemonic and directive, every operand
// form and every number notation the translator knows. The same seed gives
// the same lines on every machine: the random numbers come from a fixed
// generator of our own, never from the library's distributions.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

namespace varnoske::bench {

class SourceGenerator {
 public:
  // Every faultEvery-th line (0: none) is a statement with a missing comma,
  // which the translator reports as a fault; all other lines translate cleanly.
  explicit SourceGenerator(std::uint64_t seed, long long faultEvery = 0);

  // The next line, without its line end.
  const std::string& NextLine();

  // The closing statement of a source (END with the start label).
  static const std::string& LastLine();

  long long LinesMade() const { return linesMade_; }
  long long FaultsMade() const { return faultsMade_; }

 private:
  std::uint64_t Next();
  int Below(int n);          // 0 .. n - 1
  bool Chance(int percent);  // true in about percent of the calls

  void MakeChunk();  // appends a block of related lines to pending_
  void MakeRoutine();
  void MakeConstants();
  void MakeDataTable();
  void MakeSegmentChange();
  void MakeCommentBlock();

  std::string Instruction();  // one instruction statement, mnemonic and operands
  std::string Name(const char* const* words, int count);
  std::string LabelName();
  std::string ConstantName();
  std::string Number();           // any number notation
  std::string SmallExpression();  // an operand expression without blanks
  std::string WideExpression();   // an EQU or SET expression, blanks between words
  std::string DataItem();
  std::string TextString();
  std::string Comment();
  std::string Field(bool firstField);  // the gap between two fields
  void Emit(std::string label, std::string statement, bool allowComment = true);

  std::uint64_t state_;
  long long faultEvery_;
  long long linesMade_ = 0;
  long long faultsMade_ = 0;
  bool lowerCase_ = false;  // the routine being made is written in lower case
  std::deque<std::string> pending_;
  std::string line_;
};

}  // namespace varnoske::bench
