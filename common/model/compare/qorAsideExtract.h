// One side of a comparison read on a thread of its own while the calling
// thread reads the other side. Nothing of the reading reaches the host on
// that thread: its log lines, errors, progress and message boxes are held
// back and handed on later, on the calling thread, through the extractor
// that then stands for the side, as that extractor would have reported them
// reading the side itself. Or the reading is dropped, and the model is left
// as it was before.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "model/objects/qorCustomExtract.h"

namespace qor {

class TAsideExtraction {
 public:
  // Holds back aExtractor's reports from now on and notes the state of
  // aStructure's model, which must hold no objects. Attach and prepare the
  // extractor, then Start.
  TAsideExtraction(TCustomExtract& aExtractor, TCustomDBStructure& aStructure);
  // Waits for the thread; a reading neither handed over nor dropped is dropped.
  ~TAsideExtraction();
  TAsideExtraction(const TAsideExtraction&) = delete;
  TAsideExtraction& operator=(const TAsideExtraction&) = delete;

  // aOnEnd runs on the calling thread once the reading has ended (in Wait),
  // or when no thread could be started (std::system_error).
  void Start(std::function<void()> aOnEnd = {});
  // Waits until the reading has ended.
  void Wait();
  TCustomExtract& Extractor() const { return fExtractor; }
  TCustomDBStructure& Structure() const { return fStructure; }

  // Makes the reading aTo's, which must be attached to the structure by now:
  // the messages become aTo's, and the held reports go out through aTo's
  // handlers in their order. An exception of the reading is raised here.
  void HandOver(TCustomExtract& aTo);
  // Leaves the model as it was before the reading: the objects it read are
  // freed and its settings are restored.
  void Drop();

 private:
  struct TReport;
  class TReports;
  struct TSavedModel;
  void Record(const TReport& aReport);
  // Gives the extractor its own handlers back and detaches it.
  void Release();

  TCustomExtract& fExtractor;
  TCustomDBStructure& fStructure;
  TObject* fReporter = nullptr;
  std::unique_ptr<TSavedModel> fSaved;
  std::unique_ptr<TReports> fReports;
  std::exception_ptr fError;
  std::thread fThread;
  std::function<void()> fOnEnd;
  bool fDone = false;
  TLogNextLineEvent fLog;
  TLogNextLineEvent fDebug;
  TErrorMessageEvent fErrorMsg;
  TProgressUpdateEvent fProgress;
  TProgressUpdateExEvent fProgressEx;
};

}  // namespace qor
