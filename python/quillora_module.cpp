// The extension `quillora._quillora`: libquillora's restylers as one Python class. The package
// around it (quillora/__init__.py) reads the keywords and picks what to make; here are the calls
// through the C interface, the text in and out, and the errors as Python's exceptions.
#include <pybind11/pybind11.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "capi/quillora.h"

namespace py = pybind11;

namespace {

// quillora.QuilloraWarning, made when the module is.
PyObject* warningKind = nullptr;

/// What a lone surrogate is, where it stands in a str, in code points.
[[noreturn]] void RaiseLoneSurrogate(const char* what, Py_UCS4 point, Py_ssize_t index) {
  // The text itself goes unnamed; an argument beside it is named.
  const std::string name(what);
  const std::string prefix = name == "text" || name == "piece" ? "" : name + ": ";
  char message[128];
  std::snprintf(message, sizeof message, "%slone surrogate U+%04X at index %zd", prefix.c_str(),
                static_cast<unsigned>(point), index);
  throw py::value_error(message);
}

/// Code points as UTF-8 into `out` (room for 4 bytes each where a unit may be above U+FFFF);
/// the bytes written, or npos with `bad` at a lone surrogate.
template <typename Unit>
std::size_t EncodeUnits(const Unit* units, std::size_t length, char* out, std::size_t& bad) {
  char* at = out;
  for (std::size_t k = 0; k < length; ++k) {
    const std::uint32_t point = units[k];
    if (point < 0x80) {
      *at++ = static_cast<char>(point);
    } else if (point < 0x800) {
      *at++ = static_cast<char>(0xC0 | (point >> 6));
      *at++ = static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      if (point >= 0xD800 && point <= 0xDFFF) {
        bad = k;
        return std::string_view::npos;
      }
      *at++ = static_cast<char>(0xE0 | (point >> 12));
      *at++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (point & 0x3F));
    } else {
      *at++ = static_cast<char>(0xF0 | (point >> 18));
      *at++ = static_cast<char>(0x80 | ((point >> 12) & 0x3F));
      *at++ = static_cast<char>(0x80 | ((point >> 6) & 0x3F));
      *at++ = static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return static_cast<std::size_t>(at - out);
}

/// The UTF-8 of a str. CPython gives it for nothing where the str is ASCII or has made it
/// before (PyUnicode_AsUTF8AndSize). Other text is encoded here, into memory of the call's own:
/// PyUnicode_AsUTF8AndSize would encode it through a buffer four times its size, copy it and
/// keep the copy beside the str as long as the str lives, which cost as much as the way back
/// itself on a MB of bold text. Encode() needs no interpreter, so the str's owner holds it.
class Utf8Text {
 public:
  Utf8Text(py::handle text, const char* what) : text_(text.ptr()), what_(what) {
    if (!PyUnicode_Check(text_)) {
      throw py::type_error(std::string(what) + " must be a str, not " +
                           std::string(py::str(py::type::handle_of(text).attr("__name__"))));
    }
    if (PyUnicode_READY(text_) != 0) throw py::error_already_set();
    if (PyUnicode_IS_ASCII(text_) || reinterpret_cast<PyCompactUnicodeObject*>(text_)->utf8) {
      Py_ssize_t size = 0;
      const char* bytes = PyUnicode_AsUTF8AndSize(text_, &size);
      if (bytes == nullptr) throw py::error_already_set();
      bytes_ = {bytes, static_cast<std::size_t>(size)};
      encoded_ = true;
    }
  }

  /// Makes the bytes where the str has none; false at a lone surrogate or without memory.
  bool Encode() noexcept {
    if (encoded_) return true;
    const auto length = static_cast<std::size_t>(PyUnicode_GET_LENGTH(text_));
    const int kind = PyUnicode_KIND(text_);
    room_.reset(new (std::nothrow) char[length * static_cast<std::size_t>(kind + 1) + 1]);
    if (!room_) return false;
    const void* data = PyUnicode_DATA(text_);
    std::size_t size = 0;
    if (kind == PyUnicode_1BYTE_KIND) {
      size = EncodeUnits(static_cast<const Py_UCS1*>(data), length, room_.get(), bad_);
    } else if (kind == PyUnicode_2BYTE_KIND) {
      size = EncodeUnits(static_cast<const Py_UCS2*>(data), length, room_.get(), bad_);
    } else {
      size = EncodeUnits(static_cast<const Py_UCS4*>(data), length, room_.get(), bad_);
    }
    if (size == std::string_view::npos) return false;
    bytes_ = {room_.get(), size};
    encoded_ = true;
    return true;
  }

  /// Encode() first where it has not run; raises what stopped it.
  std::string_view Bytes() {
    if (!Encode()) Raise();
    return bytes_;
  }

  /// Why Encode() gave false: MemoryError, or a ValueError naming the lone surrogate.
  [[noreturn]] void Raise() const {
    if (!room_) throw std::bad_alloc();
    const Py_ssize_t index = static_cast<Py_ssize_t>(bad_);
    RaiseLoneSurrogate(what_, PyUnicode_READ_CHAR(text_, index), index);
  }

 private:
  PyObject* text_;
  const char* what_;
  std::string_view bytes_;
  std::unique_ptr<char[]> room_;
  std::size_t bad_ = 0;
  bool encoded_ = false;
};

/// UTF-8 that the library wrote, as a str.
py::str StrOf(const char* bytes, std::size_t size) {
  PyObject* made = PyUnicode_DecodeUTF8(bytes, static_cast<Py_ssize_t>(size), "strict");
  if (made == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(made);
}

/// Why a template could not be opened, as the errno Python picks OSError's subclass by
/// (FileNotFoundError, PermissionError, IsADirectoryError); 0 where the file looks readable.
int TemplateErrno(const std::string& path) {
  struct stat facts {};
  if (stat(path.c_str(), &facts) != 0) return errno;
  if (S_ISDIR(facts.st_mode)) return EISDIR;
  if (access(path.c_str(), R_OK) != 0) return errno;
  return 0;
}

/// The C library's failure as the exception a Python developer expects.
[[noreturn]] void Raise(quillora_status status, const quillora_error& error,
                        const std::string* templatePath = nullptr,
                        py::handle filename = py::handle()) {
  if (status == QUILLORA_OUT_OF_MEMORY) {
    PyErr_NoMemory();
    throw py::error_already_set();
  }
  if (status == QUILLORA_TEMPLATE_ERROR && templatePath != nullptr) {
    const int number = TemplateErrno(*templatePath);
    py::object raised =
        number != 0
            ? py::reinterpret_borrow<py::object>(PyExc_OSError)(number, error.message, filename)
            : py::reinterpret_borrow<py::object>(PyExc_OSError)(error.message);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
    throw py::error_already_set();
  }
  throw py::value_error(error.message);
}

/// The warning the library left in `error` on a call that went through, without the word
/// "warning: " that the category says already ("" for none).
std::string WarningOf(const quillora_error& error) {
  constexpr std::string_view word = "warning: ";
  std::string_view message = error.message;
  if (message.substr(0, word.size()) == word) message.remove_prefix(word.size());
  return std::string(message);
}

void Warn(const std::string& warning) {
  if (warning.empty()) return;
  if (PyErr_WarnEx(warningKind, warning.c_str(), 1) != 0) throw py::error_already_set();
}

struct FreeRestyler {
  void operator()(quillora_restyler* restyler) const { quillora_restyler_free(restyler); }
};
struct FreeStream {
  void operator()(quillora_stream* stream) const { quillora_stream_free(stream); }
};

/// How many bytes at the start of `bytes` are whole UTF-8 sequences.
std::size_t WholeSequences(std::string_view bytes) {
  const std::size_t size = bytes.size();
  for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    return length > back ? size - back : size;
  }
  return size;
}

/// One libquillora restyler and, for a text given in pieces, its stream.
class Restyler {
 public:
  /// `kind`: style, style-plain, style-text, builtin, alphabet, template. `value` the names, the
  /// text or the alphabet (None for builtin: every built-in alphabet's way back), `path` the
  /// template's bytes and `filename` what the caller named it.
  Restyler(const std::string& kind, const py::object& value, std::size_t number, unsigned flags,
           const py::object& path, const py::object& filename) {
    quillora_restyler* made = nullptr;
    quillora_error error{};
    quillora_status status = QUILLORA_BAD_ARGUMENT;
    std::string templatePath;
    if (kind == "template") {
      templatePath = py::bytes(path);
      status = quillora_restyler_new_template(templatePath.c_str(), number, flags, &made, &error);
    } else if (kind == "builtin" && value.is_none()) {
      status = quillora_restyler_new_builtin(nullptr, flags, &made, &error);
    } else {
      Utf8Text text(value, kind == "alphabet"     ? "letters"
                           : kind == "style-text" ? "style_text"
                           : kind == "builtin"    ? "alphabet"
                                                  : "style");
      const std::string owned(text.Bytes());
      if ((kind == "style" || kind == "style-plain" || kind == "builtin") &&
          owned.find('\0') != std::string::npos) {
        throw py::value_error("a name cannot hold U+0000");
      }
      if (kind == "style") {
        status = quillora_restyler_new_style(owned.c_str(), &made, &error);
      } else if (kind == "style-plain") {
        status = quillora_restyler_new_style_plain(owned.c_str(), &made, &error);
      } else if (kind == "style-text") {
        status = quillora_restyler_new_style_text(owned.data(), owned.size(), &made, &error);
      } else if (kind == "builtin") {
        status = quillora_restyler_new_builtin(owned.c_str(), flags, &made, &error);
      } else if (kind == "alphabet") {
        status = quillora_restyler_new_alphabet(owned.data(), owned.size(), flags, &made, &error);
      } else {
        throw py::value_error("no kind of restyler " + kind);
      }
    }
    restyler_.reset(made);
    if (status != QUILLORA_OK) Raise(status, error, &templatePath, filename);
    warning_ = WarningOf(error);
  }

  /// A whole text, and the warning the library gave for it ("" for none).
  std::pair<py::str, std::string> RestyleWarned(const py::str& text) const {
    Utf8Text in(text, "text");
    std::unique_ptr<char[]> out;
    quillora_error error{};
    std::size_t written = 0;
    quillora_status status = QUILLORA_OUT_OF_MEMORY;
    bool encoded = false;
    {
      const py::gil_scoped_release released;
      encoded = in.Encode();
      if (encoded) {
        const std::string_view bytes = in.Bytes();
        const std::size_t bound = quillora_restyle_bound(restyler_.get(), bytes.size());
        out.reset(new (std::nothrow) char[bound == 0 ? 1 : bound]);
        if (out) {
          status = quillora_restyle(restyler_.get(), bytes.data(), bytes.size(), out.get(), bound,
                                    &written, &error);
        }
      }
    }
    if (!encoded) in.Raise();
    if (status != QUILLORA_OK) Raise(status, error);
    return {StrOf(out.get(), written), WarningOf(error)};
  }

  py::str Restyle(const py::str& text) const {
    std::pair<py::str, std::string> done = RestyleWarned(text);
    Warn(done.second);
    return std::move(done.first);
  }

  py::str Feed(const py::str& piece) {
    Utf8Text in(piece, "piece");
    return Step(&in);
  }

  py::str Finish() { return Step(nullptr); }

  const std::string& Warning() const { return warning_; }

 private:
  // One feed or the finish, under the stream's lock with the interpreter free for other threads.
  // `in` is the next piece, or none to finish.
  py::str Step(Utf8Text* in) {
    const bool finish = in == nullptr;
    quillora_status status = QUILLORA_OK;
    quillora_error error{};
    std::string out;
    bool noMemory = false;
    bool encoded = false;
    {
      const py::gil_scoped_release released;
      // A piece that cannot be encoded is refused before the stream sees it.
      encoded = finish || in->Encode();
      if (encoded) {
        const std::lock_guard<std::mutex> held(streamLock_);
        try {
          status = StepLocked(finish ? std::string_view() : in->Bytes(), finish, out, error);
        } catch (const std::bad_alloc&) {
          noMemory = true;
        }
        if (noMemory || status != QUILLORA_OK || finish) {
          stream_.reset();
          carry_.clear();
        }
      }
    }
    if (!encoded) in->Raise();
    if (noMemory) throw std::bad_alloc();
    if (status != QUILLORA_OK) Raise(status, error);
    Warn(WarningOf(error));
    return StrOf(out.data(), out.size());
  }

  quillora_status StepLocked(std::string_view in, bool finish, std::string& out,
                             quillora_error& error) {
    if (!stream_) {
      if (finish) return QUILLORA_OK;
      quillora_stream* made = nullptr;
      const quillora_status status = quillora_stream_new(restyler_.get(), &made, &error);
      if (status != QUILLORA_OK) return status;
      stream_.reset(made);
    }
    out = std::move(carry_);
    carry_.clear();
    const std::size_t start = out.size();
    const std::size_t bound = quillora_stream_bound(stream_.get(), in.size());
    out.resize(start + bound);
    std::size_t written = 0;
    const quillora_status status =
        finish ? quillora_stream_finish(stream_.get(), out.data() + start, bound, &written, &error)
               : quillora_stream_feed(stream_.get(), in.data(), in.size(), out.data() + start,
                                      bound, &written, &error);
    out.resize(start + written);
    if (status != QUILLORA_OK) return status;
    // What an upside-down line past the stream's memory left waiting comes out now, so that
    // each piece gives all it can.
    while (const std::size_t pending = quillora_stream_pending(stream_.get())) {
      const std::size_t at = out.size();
      out.resize(at + pending);
      quillora_error taking{};
      const quillora_status took =
          quillora_stream_take(stream_.get(), out.data() + at, pending, &written, &taking);
      out.resize(at + written);
      if (took != QUILLORA_OK) {
        error = taking;
        return took;
      }
      if (written == 0) break;
    }
    // A piece of a str is whole code points, so its outcome should be too; anything cut off is
    // kept for the next piece rather than decoded in halves.
    const std::size_t whole = WholeSequences(out);
    carry_.assign(out, whole);
    out.resize(whole);
    return QUILLORA_OK;
  }

  std::unique_ptr<quillora_restyler, FreeRestyler> restyler_;
  std::string warning_;
  std::mutex streamLock_;
  std::unique_ptr<quillora_stream, FreeStream> stream_;
  std::string carry_;
};

}  // namespace

PYBIND11_MODULE(_quillora, module) {
  module.doc() = "libquillora's restylers; use the package quillora, which wraps them.";
  warningKind = PyErr_NewExceptionWithDoc(
      "quillora.QuilloraWarning",
      "A restyling that went through with a caveat: a template read only in part, or lone\n"
      "surrogates of an alphabet's halves written as U+FFFD.",
      PyExc_UserWarning, nullptr);
  if (warningKind == nullptr) throw py::error_already_set();
  module.add_object("QuilloraWarning", py::reinterpret_borrow<py::object>(warningKind));

  module.def("version", &quillora_version, "The C library's version, e.g. '1.0.0'.");
  module.def(
      "styles",
      [] {
        py::list rows;
        for (std::size_t k = 0; k < quillora_style_count(); ++k) {
          const std::string aliases = quillora_style_aliases(k);
          py::tuple names = py::str(aliases).attr("split")();
          rows.append(py::make_tuple(quillora_style_name(k), quillora_style_kind(k), names,
                                     quillora_style_sample(k)));
        }
        return rows;
      },
      "Every style as (name, kind, aliases, sample), in the order --styles lists them.");
  module.def(
      "alphabets",
      [] {
        py::list rows;
        for (std::size_t k = 0; k < quillora_alphabet_count(); ++k) {
          rows.append(py::make_tuple(k + 1, quillora_alphabet_name(k), quillora_alphabet_letters(k),
                                     quillora_alphabet_sample(k)));
        }
        return rows;
      },
      "Every built-in alphabet as (number, name, letters, sample).");

  py::class_<Restyler>(module, "_Restyler",
                       "A libquillora restyler: made once, then used for any number of texts.")
      .def(
          py::init<const std::string&, py::object, std::size_t, unsigned, py::object, py::object>(),
          py::arg("kind"), py::arg("value"), py::arg("number") = 0, py::arg("flags") = 0u,
          py::arg("path") = py::none(), py::arg("filename") = py::none())
      .def("restyle", &Restyler::Restyle, py::arg("text"),
           "The whole of `text` restyled. Stateless: any number of threads may call it at once.")
      .def("_restyle_warned", &Restyler::RestyleWarned, py::arg("text"),
           "restyle(), and the warning it would give ('' for none), for a caller that gives it.")
      .def("feed", &Restyler::Feed, py::arg("piece"),
           "The outcome of the next piece of a text given in pieces. What a piece leaves open\n"
           "(a grapheme cluster, an upside-down line) comes out with a later piece or finish();\n"
           "together they give what restyle() gives for the whole text.")
      .def("finish", &Restyler::Finish,
           "Ends the text given to feed(): what waited. The next feed() starts a new text.")
      .def_property_readonly("_warning", &Restyler::Warning,
                             "What the library warned of when it was made ('' for none).");
}
