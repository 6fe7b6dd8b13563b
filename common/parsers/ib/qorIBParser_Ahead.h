// CREATE TABLE, CREATE INDEX and ALTER TABLE statements of a large
// InterBase/Firebird script read ahead on threads of their own, while the
// statement loop reads the script in order.
//
// The statement loop stays the one reading that counts: a statement read
// ahead is taken over only when the loop arrives at it in exactly the state
// the reading ahead started from (position, terminator, dialect and the
// options the statement reads), and only when the statement did nothing that
// the whole model could have answered otherwise (a domain, a check or
// computed expression, a message of any kind; a foreign key only where ALTER
// TABLE adds it alone, its tables looked up as it is taken over). The loop
// then does what reading the statement would have done, in the same order
// through the same paths; everything else is read in order as before. How
// the threads and the loop share the work: docs/performance.md, "Reading ahead".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qor {

class TIbParser;

// How a parser reads ahead: Threads 0 never, -1 as many as the processors
// allow beside the two sides read at once; statements are handed out in
// batches of Batch; a text shorter than MinTextSize is read in order only.
// The statement loop reads a statement in order itself when no thread has
// begun its batch yet, unless WaitForAll (for tests: every statement found
// is then read ahead, and taken over where it may be).
struct TIbAheadSettings {
  int Threads = -1;
  int Batch = 32;
  std::size_t MinTextSize = std::size_t{2} << 20;
  bool WaitForAll = false;
};

class TIbAheadParse {
 public:
  // Finds the CREATE TABLE statements of the text aMain has loaded and
  // starts reading them; null when that is not worth it or not possible.
  static std::unique_ptr<TIbAheadParse> Start(TIbParser& aMain, const TIbAheadSettings& aSettings);
  ~TIbAheadParse();
  TIbAheadParse(const TIbAheadParse&) = delete;
  TIbAheadParse& operator=(const TIbAheadParse&) = delete;

  // At the head of the statement loop: when a statement read ahead starts
  // where aMain stands, and may be taken over, does what reading it would
  // have done and returns true; otherwise changes nothing.
  bool Adopt(TIbParser& aMain);

  // The statement loop gives back the text before aFrom (1-based): from
  // here on no thread starts a statement before it, and the returned index
  // is the lowest one that the scan or a statement begun still reads.
  std::int32_t NeededFrom(std::int32_t aFrom);

  // Statements found, and taken over so far.
  std::size_t Found() const;
  std::size_t Adopted() const { return fAdopted; }

  struct TImpl;

 private:
  explicit TIbAheadParse(std::unique_ptr<TImpl> aImpl);
  std::unique_ptr<TImpl> fImpl;
  std::size_t fAdopted = 0;
};

}  // namespace qor
