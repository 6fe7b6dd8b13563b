// The table-data comparer's script file and BLOB side file. Both are
// written under temporary names beside their final ones and take those
// names only when the walk is complete: a stopped or failed run leaves no
// half script that could be executed.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "access/tabledata/qorTableDataComparer.h"
#include "model/base/qorCodec.h"
#include "model/base/qorUtils.h"

namespace qor {

namespace {

// A new empty file beside aFinal under a name nobody can guess.
std::string TdcMakeTempBeside(const std::string& aFinal) {
  std::string tmpl = aFinal + ".XXXXXX";
  const int fd = ::mkstemp(tmpl.data());
  if (fd < 0) throw EDatabaseError("Cannot create the file " + aFinal);
  ::close(fd);
  return tmpl;
}

std::string TdcHex8(std::uint64_t aValue) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string r;
  do {
    r.insert(r.begin(), kHex[aValue & 15]);
    aValue >>= 4;
  } while (aValue);
  if (r.size() < 8) r.insert(0, 8 - r.size(), '0');
  return r;
}

std::string TdcHexOf(std::string_view aBytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(aBytes.size() * 2);
  for (const unsigned char b : aBytes) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

std::string TdcFolderOf(const std::string& aName) { return std::filesystem::path(aName).parent_path().string(); }

}  // namespace

bool TTableDataComparer::CreateScriptFile() {
  try {
    fScriptTempName = TdcMakeTempBeside(fScriptFileName);
    fScriptStream = std::make_unique<std::ofstream>(fScriptTempName, std::ios::binary | std::ios::trunc);
    if (!*fScriptStream) throw EDatabaseError("Cannot create the file " + fScriptFileName);
    // The byte-order mark of the encoding, where it has one.
    *fScriptStream << EncodeText("", Encode);
    fScriptStream->flush();
    return true;
  } catch (const std::exception& e) {
    fScriptStream.reset();
    if (!fScriptTempName.empty()) std::remove(fScriptTempName.c_str());
    fScriptTempName.clear();
    DoErrMsg(e.what());
    return false;
  }
}

void TTableDataComparer::WriteScriptText(const std::string& aText) {
  if (!fScriptStream) return;
  static const std::size_t kNoMark = 0;
  const std::size_t mark = Encode == TqorEncode::encUTF7 ? kNoMark : EncodeText("", Encode).size();
  const std::string bytes = EncodeText(aText + ";\r\n", Encode);
  fScriptStream->write(bytes.data() + mark, static_cast<std::streamsize>(bytes.size() - mark));
  fScriptStream->flush();
}

void TTableDataComparer::WriteScriptHeader() {
  const auto add = [&](const std::string& aText, TStatType aType, const std::string& aObjName = "") {
    DoAddResultSQL(aText, aType, aObjName, TDbObject::dboUnknown, TDbOperation::odbUnknown);
  };
  const TTableDataDialect& dialect = TableDataDialect(DatabaseType());
  dialect.ScriptHeader(*this, [&](const std::string& aText, TStatType aType) { add(aText, aType); });
  // The rows are one transaction for the client that runs the script (a
  // statement it refuses leaves the table as it was), opened before the
  // first row statement: a script without rows stays without statements.
  fScriptBegun = false;
  fInsertHead.clear();
  fInsertText.clear();
  fInsertRows = 0;
  if (fBlobFieldExists && !BlobFileName.empty() && !fUpdateImmediately &&
      TableDataDialect(DatabaseType()).BlobSideFile) {
    const std::string shown = TdcFolderOf(BlobFileName) == TdcFolderOf(fScriptFileName)
                                  ? std::filesystem::path(BlobFileName).filename().string()
                                  : BlobFileName;
    add("SET BLOBFILE " + QuotedStr(shown), TStatType::stSetBlobFile, BlobFileName);
    // The side file exists as soon as a statement names it, also when every
    // BLOB value of the run is NULL, so that the script can be executed.
    if (ScriptOptions.GenerateScript) OpenBlobFile();
  }
}

void TTableDataComparer::WriteScriptFooter() {
  const TTableDataDialect& dialect = TableDataDialect(DatabaseType());
  if (fUpdateImmediately || dialect.ScriptCommit.empty() || !fScriptBegun) return;
  DoAddResultSQL(dialect.ScriptCommit, TStatType::st_Commit, dialect.ScriptCommit, TDbObject::dboUnknown,
                 TDbOperation::odbCommit);
}

bool TTableDataComparer::OpenBlobFile() {
  if (fBlobStream) return true;
  if (fBlobFileError) return false;
  try {
    fBlobTempName = TdcMakeTempBeside(BlobFileName);
    fBlobStream = std::make_unique<std::ofstream>(fBlobTempName, std::ios::binary | std::ios::trunc);
    if (!*fBlobStream) throw EDatabaseError("Cannot create the file " + BlobFileName);
    fBlobPos = 0;
    return true;
  } catch (const std::exception& e) {
    fBlobStream.reset();
    if (!fBlobTempName.empty()) std::remove(fBlobTempName.c_str());
    fBlobTempName.clear();
    fBlobFileError = true;
    DoErrMsg(e.what());
    return false;
  }
}

std::string TTableDataComparer::GetBlobValue(const TField& aField) {
  if (aField.IsNull() || fBlobFileError) return "Null";
  if (!ScriptOptions.GenerateScript) return ":" + fOptionsTarget.QuoteIdent(aField.FieldName);
  const TTableDataDialect& dialect = TableDataDialect(DatabaseType());
  if (!dialect.BlobSideFile) {
    // Inline: text as the target quotes it, binary as its hex literal.
    const std::string bytes = aField.AsBytes();
    if (bytes.empty() && dialect.BlobsAsBytes) return "Null";
    const bool binary = aField.DataType == TFieldType::ftBlob || aField.DataType == TFieldType::ftGraphic;
    if (!dialect.StatementLimit || fInCondition) {
      if (binary) return dialect.BinaryLiteral(TdcHexOf(bytes));
      return dialect.TextLiteral ? dialect.TextLiteral(aField.AsString()) : SQLQuotedStr(aField.AsString(), DatabaseType());
    }
    // A client with a statement limit takes the value in pieces: the first
    // stands in the row's statement, the others are appended after it.
    const std::size_t limit = dialect.StatementLimit / 3;
    std::vector<std::string> pieces;
    if (binary) {
      const std::size_t size = limit / 2;
      for (std::size_t at = 0; at < bytes.size() || pieces.empty(); at += size)
        pieces.push_back(dialect.BinaryLiteral(TdcHexOf(std::string_view(bytes).substr(std::min(at, bytes.size()), size))));
    } else {
      // Text is cut between characters, each piece a literal of its own.
      const std::string text = aField.AsString();
      std::size_t at = 0;
      do {
        std::size_t end = std::min(text.size(), at + limit / 4);
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        if (end <= at) end = std::min(text.size(), at + limit / 4);
        const std::string piece = text.substr(at, end - at);
        pieces.push_back(dialect.TextLiteral ? dialect.TextLiteral(piece) : SQLQuotedStr(piece, DatabaseType()));
        at = end;
      } while (at < text.size());
    }
    if (pieces.size() > 1) fBlobTails.emplace_back(aField.FieldName, std::vector<std::string>(pieces.begin() + 1, pieces.end()));
    return pieces.front();
  }
  if (BlobFileName.empty()) {
    DoErrMsg("BlobFileName is not specified. Cann't save BLOBs.");
    fBlobFileError = true;
    return "Null";
  }
  if (!OpenBlobFile()) return "Null";
  const std::uint64_t offset = fBlobPos;
  const std::string bytes = aField.AsBytes();
  fBlobStream->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  fBlobStream->flush();
  if (!*fBlobStream) {
    DoErrMsg("Cannot write the file " + BlobFileName);
    fBlobFileError = true;
    fBlobStream.reset();
    return "Null";
  }
  fBlobPos += bytes.size();
  if (bytes.empty() && TableDataDialect(DatabaseType()).BlobsAsBytes) return "Null";
  return ":h" + TdcHex8(offset) + "_" + TdcHex8(bytes.size());
}

void TTableDataComparer::FinishFiles(bool aComplete) {
  const auto finish = [&](std::unique_ptr<std::ofstream>& aStream, std::string& aTemp, const std::string& aFinal) {
    const bool open = aStream != nullptr;
    if (aStream) aStream->close();
    aStream.reset();
    if (aTemp.empty()) return;
    std::error_code ec;
    if (aComplete && open && !aFinal.empty()) {
      std::filesystem::rename(aTemp, aFinal, ec);
      if (ec) DoErrMsg("Cannot write the file " + aFinal + ": " + ec.message());
    }
    if (!aComplete || ec || !open) std::filesystem::remove(aTemp, ec);
    aTemp.clear();
  };
  finish(fScriptStream, fScriptTempName, fScriptFileName);
  finish(fBlobStream, fBlobTempName, BlobFileName);
}

}  // namespace qor
