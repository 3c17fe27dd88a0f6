// The extension `quillora._quillora`: libquillora's restylers as one Python class. The package
// around it (quillora/__init__.py) reads the keywords and picks what to make; here are the calls
// through the C interface, the text in and out, and the errors as Python's exceptions.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstddef>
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

/// The UTF-8 of a str, borrowed from it (CPython keeps it with the object; ASCII costs nothing).
/// A lone surrogate is a ValueError naming where it is, in code points.
std::string_view Utf8Of(py::handle text, const char* what) {
  if (!PyUnicode_Check(text.ptr())) {
    throw py::type_error(std::string(what) + " must be a str, not " +
                         std::string(py::str(py::type::handle_of(text).attr("__name__"))));
  }
  Py_ssize_t size = 0;
  const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
  if (bytes != nullptr) return {bytes, static_cast<std::size_t>(size)};
  if (!PyErr_ExceptionMatches(PyExc_UnicodeEncodeError)) throw py::error_already_set();
  PyErr_Clear();
  const int kind = PyUnicode_KIND(text.ptr());
  const void* data = PyUnicode_DATA(text.ptr());
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text.ptr());
  for (Py_ssize_t index = 0; index < length; ++index) {
    const Py_UCS4 point = PyUnicode_READ(kind, data, index);
    if (point >= 0xD800 && point <= 0xDFFF) {
      // The text itself goes unnamed; an argument beside it is named.
      const std::string name(what);
      const std::string prefix = name == "text" || name == "piece" ? "" : name + ": ";
      char message[128];
      std::snprintf(message, sizeof message, "%slone surrogate U+%04X at index %zd", prefix.c_str(),
                    static_cast<unsigned>(point), index);
      throw py::value_error(message);
    }
  }
  throw py::value_error(std::string(what) + " cannot be written as UTF-8");
}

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

/// Memory for an outcome without clearing it first; MemoryError where there is none.
std::unique_ptr<char[]> Room(std::size_t size) {
  std::unique_ptr<char[]> room(new (std::nothrow) char[size == 0 ? 1 : size]);
  if (!room) throw std::bad_alloc();
  return room;
}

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
  Restyler(const std::string& kind, py::object value, std::size_t number, unsigned flags,
           py::object path, py::object filename) {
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
      const std::string_view text = Utf8Of(value, kind == "alphabet"     ? "letters"
                                                  : kind == "style-text" ? "style_text"
                                                  : kind == "builtin"    ? "alphabet"
                                                                         : "style");
      const std::string owned(text);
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
    const std::string_view in = Utf8Of(text, "text");
    const std::size_t bound = quillora_restyle_bound(restyler_.get(), in.size());
    const std::unique_ptr<char[]> out = Room(bound);
    quillora_error error{};
    std::size_t written = 0;
    quillora_status status;
    {
      const py::gil_scoped_release released;
      status = quillora_restyle(restyler_.get(), in.data(), in.size(), out.get(), bound, &written,
                                &error);
    }
    if (status != QUILLORA_OK) Raise(status, error);
    return {StrOf(out.get(), written), WarningOf(error)};
  }

  py::str Restyle(const py::str& text) const {
    std::pair<py::str, std::string> done = RestyleWarned(text);
    Warn(done.second);
    return std::move(done.first);
  }

  py::str Feed(const py::str& piece) {
    const std::string_view in = Utf8Of(piece, "piece");
    return Step(in, false);
  }

  py::str Finish() { return Step({}, true); }

  const std::string& Warning() const { return warning_; }

 private:
  // One feed or the finish, under the stream's lock with the interpreter free for other threads.
  py::str Step(std::string_view in, bool finish) {
    quillora_status status = QUILLORA_OK;
    quillora_error error{};
    std::string out;
    bool noMemory = false;
    {
      const py::gil_scoped_release released;
      const std::lock_guard<std::mutex> held(streamLock_);
      try {
        status = StepLocked(in, finish, out, error);
      } catch (const std::bad_alloc&) {
        noMemory = true;
      }
      if (noMemory || status != QUILLORA_OK || finish) {
        stream_.reset();
        carry_.clear();
      }
    }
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
