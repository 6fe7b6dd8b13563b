// The text a parser reads, one byte a character. A script is the bulk of
// what the reader holds: its storage is written once without being
// zero-filled first, and a large one is faulted in by ranges at a time
// instead of one page at each first write, and given back as a parser
// passes it.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace qor {

class TScriptBuffer {
 public:
  TScriptBuffer() = default;
  ~TScriptBuffer() { Free(); }
  TScriptBuffer(const TScriptBuffer&) = delete;
  TScriptBuffer& operator=(const TScriptBuffer&) = delete;

  // The text, always followed by a NUL (also when there is none).
  const char* data() const { return fData ? fData : &kNul; }
  const char* c_str() const { return data(); }
  std::size_t size() const { return fSize; }
  char operator[](std::size_t aIndex) const { return fData[aIndex]; }
  operator std::string_view() const { return {data(), fSize}; }

  // Room for up to aCapacity bytes and the NUL after them, in place of the
  // text (which is gone): what the room holds is undefined until written.
  // A room of the heap that is large enough serves again. Returns its start.
  char* Allocate(std::size_t aCapacity);
  // The room up to aEnd is about to be written: a large room faults that
  // part in at once.
  void Prepare(std::size_t aEnd);
  // While the object returned lives, aThreads further threads fault the
  // room in up to aEnd, a stretch at a time from its start, ahead of the
  // one that writes it from the start (a first touch of a page costs more
  // than the writing of it); its end stops them and waits for them. Null
  // for a room of the heap or no threads.
  class TFaultAhead;
  std::unique_ptr<TFaultAhead> FaultAhead(std::size_t aEnd, int aThreads);
  // The first aSize bytes of the room are the text.
  void SetSize(std::size_t aSize) {
    fSize = aSize;
    fData[aSize] = '\0';
  }
  void Assign(std::string_view aText);
  // Reads the text of aOther, which must outlive this buffer's use of it
  // and stay unchanged meanwhile; nothing is copied, and Free gives nothing back.
  void Borrow(const TScriptBuffer& aOther) {
    Free();
    fData = aOther.fData;
    fSize = aOther.fSize;
  }
  // Empties the buffer and gives its storage back.
  void Free();

  // The bytes in [aBegin, aEnd) are read no more: the whole pages of a
  // mapping of its own among them go back to the system (they would read
  // as zeros, and in a build with assertions any read of them faults). A
  // text in the heap or borrowed keeps them. Returns the end of what is
  // given back, aBegin when nothing is.
  std::size_t GiveBack(std::size_t aBegin, std::size_t aEnd);
  bool CanGiveBack() const { return fMapped; }

  // How a parser gives back the text it has passed (see
  // TCustomParser::PassText): once its statements have moved Step bytes on,
  // the pages below the line of the statement it reads, less Margin bytes,
  // of a text of MapFrom bytes or more (a smaller one is in the heap).
  // Tests make them small, so that a short text is given back statement
  // after statement.
  struct TGiveBackSettings {
    std::size_t Step;
    std::size_t Margin;
    std::size_t MapFrom;
  };
  static TGiveBackSettings& GiveBackSettings();

 private:
  static constexpr char kNul = '\0';
  std::unique_ptr<char[]> fHeap;
  char* fData = nullptr;  // fHeap's block or the mapping
  std::size_t fSize = 0;
  std::size_t fRoom = 0;      // bytes of storage, the NUL's included
  std::size_t fPrepared = 0;  // bytes from the start faulted in already
  bool fMapped = false;       // a mapping of its own
};

class TScriptBuffer::TFaultAhead {
 public:
  TFaultAhead(char* aData, std::size_t aEnd, int aThreads);
  ~TFaultAhead();
  TFaultAhead(const TFaultAhead&) = delete;
  TFaultAhead& operator=(const TFaultAhead&) = delete;

 private:
  struct TState;
  std::unique_ptr<TState> fState;
};

}  // namespace qor
