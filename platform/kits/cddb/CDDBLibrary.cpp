// The title-database client library: the CDDB protocol over HTTP (queries,
// reads, the category list and submissions) to the server named in
// $XDG_CONFIG_HOME/Kavor/titles.conf. Without a server every command
// answers -1. Commands wait in slices that call the idle callback, so a
// caller can cancel them.
//
// titles.conf, one "key = value" a line ('#' starts a comment):
//   server       host or host:port (port 80 when left out)
//   path         the query script, "/~cddb/cddb.cgi" when left out
//   submit-path  the submission script, "/~cddb/submit.cgi" when left out
//   email        the address submissions are sent from
//   timeout      seconds a command may wait for the server, 30 when left out
//
// Credits are lines "Role: Name" in a disc's extended data (EXTD) or a
// track's (EXTT<n>); the role's name is the text before the colon.
#include "kits/CDDBCarbonLib.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Exports a C interface of opaque handles over shared C++ objects: HandOut wraps an object in a
// Ref, and As turns a handle back into a typed pointer or null, which the exports answer with
// kBadArgument. A lookup turns a TOC into a query and keeps the candidates in Control::matches;
// the matched-disc calls then fetch a full entry through ReadFull, Command and Exchange. A
// submission starts from CddbControl_GetSubmitDisc, is filled in through the Put calls and leaves
// as the text Entry builds. The progress and idle callbacks are shared by all controls, and a new
// command clears an earlier cancel.
#define CDDB_EXPORT extern "C" __attribute__((visibility("default"))) CddbStatus

using namespace CDDBCarbonLib;

namespace {

// Also sets how quickly a cancel is noticed, because the flag is looked at only after a slice has
// passed with nothing ready.
constexpr int kSliceMilliseconds = 100;
// 1 MiB. Exchange collects a reply in memory until the server closes, so this bounds how far an
// endless reply can grow.
constexpr size_t kMaxReply = 1 << 20;

// The virtual destructor makes the type polymorphic, which the dynamic_cast in As needs to tell
// one kind of handle from another.
struct Object {
    virtual ~Object() = default;
};

// What the caller holds: one reference to a shared object.
struct Ref {
    std::shared_ptr<Object> object;
};

// Answers null both for a null handle and for a handle to another type, so one test covers both.
// The handle must come from HandOut and not be released yet. The pointer is borrowed: a callback
// that runs during a command must not release the control the command works on.
template <class T> T* As(CddbObject ref) {
    return ref ? dynamic_cast<T*>(static_cast<Ref*>(ref)->object.get()) : nullptr;
}

// Each call makes a new handle, even for an object that already has one, and each handle needs its
// own CddbReleaseObject. Handles to the same object see each other's changes.
CddbObject HandOut(std::shared_ptr<Object> object) { return new Ref{std::move(object)}; }

struct Text : Object {
    std::string value;
};

struct Credit : Object {
    std::string role, name;
};

struct Credits : Object {
    std::vector<std::shared_ptr<Credit>> credits;
};

struct Role : Object {
    std::string name;
};

struct Track : Object {
    std::string title, artist, genre, year;
    // Starts as an empty list rather than null, so a credits handle taken from a blank track
    // counts 0 instead of failing. CreditsOf keeps this up by answering a list in every case.
    std::shared_ptr<Credits> credits = std::make_shared<Credits>();
};

struct Disc : Object {
    std::string category, discID, title, artist, year, genre, toc, mediaID, muiID;
    std::shared_ptr<Credits> credits = std::make_shared<Credits>();
    std::vector<std::shared_ptr<Track>> tracks;
    bool full = false;
};

struct Discs : Object {
    std::vector<std::shared_ptr<Disc>> discs;
};

// Holds the disc itself rather than a copy of its tracks, so the list keeps the disc alive and
// edits through it reach the disc that is submitted.
struct Tracks : Object {
    std::shared_ptr<Disc> disc;
};

struct Genre : Object {
    std::string id;
};

// Serves both as the whole genre tree and as a list of sub-genres, which lets the CddbGenreList
// calls forward to the CddbGenreTree calls.
struct GenreList : Object {
    std::vector<std::shared_ptr<Genre>> genres;
};

struct Options : Object {
    bool testSubmit = false;
    bool progressEvents = false;
};

struct UserInfo : Object {
    std::string handle;
};

struct Control : Object {
    std::string clientName = "Kavor", version = "1";
    Options options;
    // Empty means not registered; CddbControl_IsRegistered tests just that. Once set by
    // CddbControl_SetUserInfo it holds only letters and digits.
    std::string user;
    // The candidates of the last lookup the server answered. They carry what one reply line tells,
    // without tracks or year.
    std::vector<std::shared_ptr<Disc>> matches;
    bool cancelled = false;
};

// These four belong to the process, not to a control: setting a callback replaces it for every
// control. A null callback is skipped.
CddbCommandProgressProc sProgress = nullptr;
intptr_t sProgressReference = 0;
CddbSynchronousIdleProc sIdle = nullptr;
intptr_t sIdleReference = 0;

struct Settings {
    std::string host, port = "80", path = "/~cddb/cddb.cgi", submitPath = "/~cddb/submit.cgi", email;
    int timeout = 30;
};

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    // A text of blanks alone finds no first character, and substr would throw on npos, so that
    // case is answered apart.
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Starts from the defaults already in settings and overwrites what the file names; a later line
// wins over an earlier one. A file that cannot be opened yields no lines, so the host stays empty
// and the answer is false, which callers turn into kNotConfigured.
bool ReadSettings(Settings& settings) {
    const char* config = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    std::string folder = config && *config ? config : (home ? std::string(home) + "/.config" : std::string());
    std::ifstream in(folder + "/Kavor/titles.conf");
    std::string line;
    while (std::getline(in, line)) {
        // Cuts from the first '#', even inside a value. Without one, find answers npos and substr
        // keeps the whole line.
        line = line.substr(0, line.find('#'));
        size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = Trim(line.substr(0, equals)), value = Trim(line.substr(equals + 1));
        if (key == "server") {
            // "titles.example:8080" gives host "titles.example" and port "8080". Without a colon
            // the whole value is the host and the port is left as it was.
            size_t colon = value.rfind(':');
            settings.host = value.substr(0, colon);
            if (colon != std::string::npos) settings.port = value.substr(colon + 1);
        } else if (key == "path") {
            settings.path = value;
        } else if (key == "submit-path") {
            settings.submitPath = value;
        } else if (key == "email") {
            settings.email = value;
        } else if (key == "timeout") {
            // atoi gives 0 for text that is no number, so such a value ends up as 1 second rather
            // than no wait at all.
            settings.timeout = std::max(1, atoi(value.c_str()));
        }
    }
    return !settings.host.empty();
}

void Progress(int32_t code) {
    if (sProgress) sProgress(0, code, 0, 0, sProgressReference);
}

// One slice of waiting: the caller's idle time, then whether it cancelled.
bool IdleCancelled(Control& control) {
    // The callback runs first, so a CddbControl_Cancel made inside it is seen right away and not
    // one slice later.
    if (sIdle) sIdle(sIdleReference);
    return control.cancelled;
}

std::string Escape(const std::string& text) {
    std::string out;
    // The bytes must be unsigned: isalnum is undefined for negative values, and a negative char
    // would print as more than two hex digits. A colon becomes "%3A", and a UTF-8 letter becomes
    // one escape per byte.
    for (unsigned char c : text) {
        if (isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~' || c == '/')
            out += char(c);
        else if (c == ' ')
            out += '+';
        else {
            // Room for the percent sign, two digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// Waits for the socket in slices until ready, cancelled or out of time.
CddbStatus WaitFor(Control& control, int fd, short events, int& slicesLeft) {
    for (;;) {
        pollfd p = {fd, events, 0};
        int ready = poll(&p, 1, kSliceMilliseconds);
        // Ready also covers errors and hang-ups, which poll reports unasked. The socket call that
        // follows finds out which it was.
        if (ready > 0) return 0;
        // A signal that interrupts poll is no failure; it falls through and uses up a slice like a
        // wait that ran out.
        if (ready < 0 && errno != EINTR) return kServerUnavailable;
        if (IdleCancelled(control)) return kCancelled;
        // The caller owns the count, so connecting, sending and receiving draw on one budget. Only
        // waits that end with nothing ready use it up; a server that keeps sending costs nothing.
        if (--slicesLeft <= 0) return kServerUnavailable;
    }
}

// Sends request to the server and answers the body of an HTTP 200 reply.
CddbStatus Exchange(Control& control, const Settings& settings, const std::string& request, std::string& body) {
    // From the socket on, failures are kept in status instead of returning, so that the address
    // list is freed and the socket closed on one path. Progress steps 2 and 3 are therefore
    // reported even after a failed connect, with the loops behind them skipped.
    Progress(1);
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(settings.host.c_str(), settings.port.c_str(), &hints, &found) != 0 || !found)
        return kServerUnavailable;
    int fd = socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // With the default of 30 seconds this is 30 * 1000 / 100 = 300 slices.
    int slices = settings.timeout * 1000 / kSliceMilliseconds;
    CddbStatus status = fd < 0 ? kServerUnavailable : 0;
    if (status == 0 && connect(fd, found->ai_addr, found->ai_addrlen) != 0) {
        // A non-blocking connect normally answers EINPROGRESS and finishes in the background; any
        // other error is final.
        if (errno != EINPROGRESS)
            status = kServerUnavailable;
        else if ((status = WaitFor(control, fd, POLLOUT, slices)) == 0) {
            // A socket turns writable when the connect fails as well as when it succeeds, so the
            // outcome has to be fetched with SO_ERROR.
            int error = 0;
            socklen_t size = sizeof error;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) status = kServerUnavailable;
        }
    }
    freeaddrinfo(found);
    Progress(2);
    // send may take only part of the request, so sent tracks where to go on. EINTR matches no
    // branch and simply tries again.
    for (size_t sent = 0; status == 0 && sent < request.size();) {
        // MSG_NOSIGNAL makes a connection closed by the server come back as an error; otherwise
        // SIGPIPE could end the whole program.
        ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0)
            sent += size_t(n);
        else if (n < 0 && errno == EAGAIN)
            status = WaitFor(control, fd, POLLOUT, slices);
        else if (n < 0 && errno != EINTR)
            status = kServerUnavailable;
    }
    Progress(3);
    std::string reply;
    // The reply ends when the server closes the connection, which is why the requests are HTTP/1.0
    // with "Connection: close". No length header is looked at.
    while (status == 0) {
        char buffer[4096];
        ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            reply.append(buffer, size_t(n));
            if (reply.size() > kMaxReply) status = kServerError;
        } else if (n == 0) {
            break;
        } else if (errno == EAGAIN) {
            // Reported each time the received data runs dry, so the callback can see this step
            // several times in one command.
            Progress(4);
            status = WaitFor(control, fd, POLLIN, slices);
        } else if (errno != EINTR) {
            status = kServerUnavailable;
        }
    }
    if (fd >= 0) close(fd);
    if (status != 0) return status;
    Progress(6);
    size_t head = reply.find("\r\n\r\n");
    // The checks answer different codes: something that is not HTTP, or has no end of headers, is
    // kServerError, while a proper HTTP reply other than 200 counts as kServerUnavailable.
    if (reply.compare(0, 5, "HTTP/") != 0 || head == std::string::npos) return kServerError;
    size_t space = reply.find(' ');
    // For "HTTP/1.1 200 OK" the first space stands before the code, and atoi stops at the one
    // behind it.
    if (space == std::string::npos || atoi(reply.c_str() + space + 1) != 200) return kServerUnavailable;
    // Skips the four characters of the blank line that ends the headers.
    body = reply.substr(head + 4);
    return 0;
}

std::string Hello(const Control& control) {
    std::string user = control.user.empty() ? "user" : control.user;
    // With the defaults this gives "hello=user+localhost+Kavor+1&proto=6". Level 6 of the protocol
    // is the one whose entries are UTF-8 and carry DYEAR and DGENRE.
    return "hello=" + Escape(user + " localhost " + control.clientName + " " + control.version) + "&proto=6";
}

// A CDDB command through the query script; answers the reply's lines.
CddbStatus Command(Control& control, const std::string& command, std::vector<std::string>& lines) {
    Settings settings;
    if (!ReadSettings(settings)) return kNotConfigured;
    // A cancel holds only for the command it interrupts. Without this reset, one cancel would stop
    // all later commands too, and a cancel made between commands has no effect.
    control.cancelled = false;
    std::string request = "GET " + settings.path + "?cmd=" + Escape(command) + "&" + Hello(control) +
                          " HTTP/1.0\r\nHost: " + settings.host + "\r\nUser-Agent: " + control.clientName +
                          "\r\nConnection: close\r\n\r\n";
    std::string body;
    CddbStatus status = Exchange(control, settings, request, body);
    if (status != 0) return status;
    lines.clear();
    size_t at = 0;
    // Splits at line feeds and drops a carriage return before them. A line feed at the very end
    // makes no extra empty line, because at then equals the size.
    while (at < body.size()) {
        size_t end = body.find('\n', at);
        if (end == std::string::npos) end = body.size();
        std::string line = body.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    // Success promises at least one line, which Code relies on when it reads the first.
    return lines.empty() ? kServerError : 0;
}

// The number at the start of a CDDB status line: "210 rock 04018e02" gives 210. A line without a
// number gives 0, which the callers treat as a server error. Must not be called with an empty
// list.
int Code(const std::vector<std::string>& lines) { return atoi(lines[0].c_str()); }

// "artist / title"; without the separator both are the text.
void SplitTitle(const std::string& text, std::string& artist, std::string& title) {
    // Splits at the first separator only: "A / B / C" is artist "A" and title "B / C". A slash
    // without spaces on both sides, as in "AC/DC", does not split.
    size_t slash = text.find(" / ");
    artist = slash == std::string::npos ? text : text.substr(0, slash);
    title = slash == std::string::npos ? text : text.substr(slash + 3);
}

// "category discid artist / title"
std::shared_ptr<Disc> Candidate(const std::string& line) {
    auto disc = std::make_shared<Disc>();
    size_t first = line.find(' ');
    size_t second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    disc->category = line.substr(0, first);
    // Without a second space the length works out far too large, and substr cuts it to the rest of
    // the line.
    disc->discID = first == std::string::npos ? std::string() : line.substr(first + 1, second - first - 1);
    SplitTitle(second == std::string::npos ? std::string() : line.substr(second + 1), disc->artist, disc->title);
    // The category doubles as the genre here, and ReadFull leaves it so, since it does not take
    // over DGENRE. For "rock 04018e02 A / B" the genre is "rock" and the media id "rock/04018e02".
    disc->genre = disc->category;
    disc->mediaID = disc->category + "/" + disc->discID;
    return disc;
}

// An entry's text with its escapes ("\\n", "\\t", "\\\\") undone.
std::string Unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char next = text[++i];
        // An unknown escape yields the character itself, which also covers the doubled backslash.
        // Taking both characters in one step matters: a doubled backslash followed by 'n' stays a
        // backslash and an 'n', not a line break.
        out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return out;
}

// The "Role: Name" lines of extended data.
std::shared_ptr<Credits> CreditsOf(const std::string& extended) {
    auto credits = std::make_shared<Credits>();
    // The escapes must be undone before splitting, because the lines inside one value are parted
    // by an escaped line break.
    std::string text = Unescape(extended);
    size_t at = 0;
    // An empty text passes once with an empty line, which has no colon. After the last line at is
    // size + 1, which ends the loop.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Only the first colon divides, so "Producer: A: B" gives role "Producer" and name "A: B".
        // Lines without a colon, or with either side blank, are ordinary notes and are left out.
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto credit = std::make_shared<Credit>();
        credit->role = Trim(line.substr(0, colon));
        credit->name = Trim(line.substr(colon + 1));
        if (!credit->role.empty() && !credit->name.empty()) credits->credits.push_back(credit);
    }
    return credits;
}

// Fills disc from the entry that its category and discID name; both must be set. The disc is
// changed only after the reply has been accepted, so a failure leaves it as it was. Genre, media
// id and TOC keep their values.
CddbStatus ReadFull(Control& control, Disc& disc) {
    std::vector<std::string> lines;
    CddbStatus status = Command(control, "cddb read " + disc.category + " " + disc.discID, lines);
    if (status != 0) return status;
    if (Code(lines) != 210) return kServerError;
    std::map<std::string, std::string> values;
    // A line holding only a dot ends a CDDB list; the first line is the status.
    for (size_t i = 1; i < lines.size() && lines[i] != "."; ++i) {
        if (lines[i].empty() || lines[i][0] == '#') continue;
        size_t equals = lines[i].find('=');
        // A long value is spread over several lines with the same key, so repeats are appended,
        // not replaced. Joining comes before Unescape, since an escape may be cut in two at a
        // line's end.
        if (equals != std::string::npos) values[lines[i].substr(0, equals)] += lines[i].substr(equals + 1);
    }
    // operator[] gives an empty text for a missing key, so an entry without a field clears it.
    SplitTitle(values["DTITLE"], disc.artist, disc.title);
    disc.year = values["DYEAR"];
    disc.credits = CreditsOf(values["EXTD"]);
    disc.tracks.clear();
    // Tracks are numbered from 0 and end at the first gap: with TTITLE0, TTITLE1 and TTITLE3 the
    // disc gets two tracks. count is used because operator[] would create the missing key. A CD
    // holds at most 99 tracks.
    for (int n = 0; n < 99 && values.count("TTITLE" + std::to_string(n)); ++n) {
        auto track = std::make_shared<Track>();
        std::string text = values["TTITLE" + std::to_string(n)];
        // A track "artist / title" on a disc of various artists.
        if (text.find(" / ") != std::string::npos)
            SplitTitle(text, track->artist, track->title);
        else
            track->title = text;
        track->credits = CreditsOf(values["EXTT" + std::to_string(n)]);
        disc.tracks.push_back(track);
    }
    disc.full = true;
    return 0;
}

// The TOC text: the start of every track, then the lead-out, as disc addresses.
bool ParseTOC(const char* text, std::vector<long>& offsets) {
    offsets.clear();
    if (!text) return false;
    char* end = nullptr;
    for (const char* at = text; *at;) {
        long value = strtol(at, &end, 10);
        // strtol moves end only when it read a number, so trailing blanks or other text stop the
        // list here instead of looping forever.
        if (end == at) break;
        offsets.push_back(value);
        at = end;
    }
    // At least one track and the lead-out, at most 99 tracks and the lead-out. Callers count on
    // this when they use size() - 1 as the number of tracks.
    return offsets.size() >= 2 && offsets.size() <= 100;
}

// The CDDB disc id: digit sum in the top byte, playing time in seconds in the middle two, number
// of tracks in the lowest. For "150 15000 30000" the starts are at seconds 2 and 200, so the
// digits add up to 2 + 2 = 4; the time is 400 - 2 = 398 (18e in hex) with 2 tracks, giving
// "04018e02". The offsets must have passed ParseTOC.
std::string DiscIDOf(const std::vector<long>& offsets) {
    long sum = 0;
    size_t tracks = offsets.size() - 1;
    for (size_t i = 0; i < tracks; ++i)
        for (long n = offsets[i] / 75; n > 0; n /= 10)
            sum += n % 10;
    // Each address is cut to whole seconds before subtracting. Dividing the difference instead
    // could come out one second off and give another id.
    long seconds = offsets.back() / 75 - offsets[0] / 75;
    char id[16];
    // The mask keeps the id at 32 bits where long is wider, so it is exactly eight digits.
    std::snprintf(id, sizeof id, "%08lx", ((sum % 255) << 24 | seconds << 8 | long(tracks)) & 0xFFFFFFFFL);
    return id;
}

CddbStatus GiveText(const std::string& value, const char** text) {
    if (!text) return kBadArgument;
    *text = nullptr;
    // 1 tells the caller that the field has no value, with the text pointer already set to null.
    // It is neither success nor a wrong handle.
    if (value.empty()) return 1;
    // Texts stay valid until the next text call of the same kind; the
    // program copies each at once.
    static thread_local std::vector<std::unique_ptr<std::string>> keep;
    // The strings sit behind pointers because growing or erasing the vector moves its elements; a
    // short string held directly would move its characters and break pointers already given out.
    keep.push_back(std::make_unique<std::string>(value));
    // All text getters on a thread share this store. The 65th text frees the oldest, so a caller
    // that keeps a pointer longer must copy it.
    if (keep.size() > 64) keep.erase(keep.begin());
    *text = keep.back()->c_str();
    return 0;
}

// A std::string may not be built from a null pointer, so callers pass optional C strings through
// here.
std::string Safe(const char* text) { return text ? text : ""; }

} // namespace

CDDB_EXPORT CddbMacInitialize(CddbObject* control, int32_t) {
    if (!control) return kBadArgument;
    *control = HandOut(std::make_shared<Control>());
    return 0;
}

CDDB_EXPORT CddbSetResourceMode(int32_t) { return 0; }
CDDB_EXPORT CddbSetTextEncoding(uint32_t) { return 0; }

CDDB_EXPORT CddbGetErrorString(CddbStatus status, char* text, int32_t size) {
    if (!text || size <= 0) return kBadArgument;
    const char* message = status == kServerUnavailable ? "The CD title server could not be reached."
                          : status == kCancelled       ? "The command was cancelled."
                          : status == kNotConfigured   ? "No CD title server is set."
                          : status == kServerError     ? "The CD title server gave an answer that cannot be used."
                                                       : "The CD title service failed.";
    // The number is shown for every status, which keeps codes under the general message apart.
    // snprintf cuts a message too long for the buffer and still terminates it.
    std::snprintf(text, size_t(size), "%s (%d)", message, int(status));
    return 0;
}

CDDB_EXPORT CddbAlert(CddbStatus status) {
    char text[256];
    CddbGetErrorString(status, text, sizeof text);
    std::fprintf(stderr, "%s\n", text);
    return 0;
}

// Drops one reference only. The object lives on while another handle or a containing object holds
// it, so a track stays usable after its disc's handle is released. Null is allowed, as delete
// ignores it.
CDDB_EXPORT CddbReleaseObject(CddbObject object) {
    delete static_cast<Ref*>(object);
    return 0;
}

CDDB_EXPORT CddbSetCommandProgressCallback(CddbCommandProgressProc proc, intptr_t reference) {
    sProgress = proc;
    sProgressReference = reference;
    return 0;
}

CDDB_EXPORT CddbSetSynchronousIdleCallback(CddbSynchronousIdleProc proc, intptr_t reference) {
    sIdle = proc;
    sIdleReference = reference;
    return 0;
}

CDDB_EXPORT CddbControl_SetClientInfo(CddbObject control, const char*, const char*, const char* version,
                                      const char* name) {
    Control* c = As<Control>(control);
    if (!c) return kBadArgument;
    // Missing or empty texts fall back to the defaults, because both go into the hello, where the
    // words are told apart by position.
    c->version = Safe(version).empty() ? "1" : Safe(version);
    c->clientName = Safe(name).empty() ? "Kavor" : Safe(name);
    return 0;
}

// The server is read anew by every command, so a server set later is used
// without starting over.
CDDB_EXPORT CddbControl_Initialize(CddbObject control, int32_t, int32_t) {
    return As<Control>(control) ? 0 : kBadArgument;
}

CDDB_EXPORT CddbControl_GetOptions(CddbObject control, CddbObject* options) {
    Control* c = As<Control>(control);
    if (!c || !options) return kBadArgument;
    *options = HandOut(std::make_shared<Options>(c->options));
    return 0;
}

CDDB_EXPORT CddbControl_SetOptions(CddbObject control, CddbObject options) {
    Control* c = As<Control>(control);
    Options* o = As<Options>(options);
    if (!c || !o) return kBadArgument;
    // Options from CddbControl_GetOptions are a copy, so a change to them takes effect only once
    // it is handed back here.
    c->options = *o;
    return 0;
}

CDDB_EXPORT CddbOptions_PutTestSubmitMode(CddbObject options, int32_t on) {
    Options* o = As<Options>(options);
    if (!o) return kBadArgument;
    o->testSubmit = on != 0;
    return 0;
}

CDDB_EXPORT CddbOptions_PutProgressEvents(CddbObject options, int32_t on) {
    Options* o = As<Options>(options);
    if (!o) return kBadArgument;
    o->progressEvents = on != 0;
    return 0;
}

CDDB_EXPORT CddbControl_IsRegistered(CddbObject control, int32_t, int32_t* registered) {
    Control* c = As<Control>(control);
    if (!c || !registered) return kBadArgument;
    *registered = !c->user.empty();
    return 0;
}

CDDB_EXPORT CddbControl_GetUserInfo(CddbObject control, CddbObject* info) {
    Control* c = As<Control>(control);
    if (!c || !info) return kBadArgument;
    auto user = std::make_shared<UserInfo>();
    // Also a copy: changing the handle afterwards does nothing to the control until
    // CddbControl_SetUserInfo.
    user->handle = c->user;
    *info = HandOut(user);
    return 0;
}

CDDB_EXPORT CddbUserInfo_PutUserHandle(CddbObject info, const char* text) {
    UserInfo* u = As<UserInfo>(info);
    if (!u) return kBadArgument;
    u->handle = Safe(text);
    return 0;
}

// The protocol has no passwords: one handed in is neither kept nor sent.
CDDB_EXPORT CddbUserInfo_PutPassword(CddbObject info, const char*) { return As<UserInfo>(info) ? 0 : kBadArgument; }

CDDB_EXPORT CddbControl_SetUserInfo(CddbObject control, CddbObject info) {
    Control* c = As<Control>(control);
    UserInfo* u = As<UserInfo>(info);
    if (!c || !u) return kBadArgument;
    // The protocol's hello takes a plain word as the user.
    std::string user;
    // Spaces and punctuation are dropped, so "my name-2" becomes "myname2". A space would
    // otherwise split the user into two words of the hello.
    for (char ch : u->handle)
        if (isalnum(static_cast<unsigned char>(ch))) user += ch;
    // A handle with nothing left still becomes "user", so the control counts as registered after
    // this call whatever the handle was.
    c->user = user.empty() ? "user" : user;
    return 0;
}

CDDB_EXPORT CddbControl_Cancel(CddbObject control, int32_t* result) {
    Control* c = As<Control>(control);
    if (!c) return kBadArgument;
    // Only raises the flag; the running command sees it after its next empty slice and answers
    // kCancelled.
    c->cancelled = true;
    if (result) *result = 0;
    return 0;
}

CDDB_EXPORT CddbControl_LookupMediaByToc(CddbObject control, const char* toc, int32_t, int32_t* kind) {
    Control* c = As<Control>(control);
    std::vector<long> offsets;
    if (!c || !kind || !ParseTOC(toc, offsets)) return kBadArgument;
    // The query lists the id, the number of tracks, each start and the length in seconds: "150
    // 15000 30000" becomes "cddb query 04018e02 2 150 15000 400".
    std::string command = "cddb query " + DiscIDOf(offsets) + " " + std::to_string(offsets.size() - 1);
    for (size_t i = 0; i + 1 < offsets.size(); ++i)
        command += " " + std::to_string(offsets[i]);
    command += " " + std::to_string(offsets.back() / 75);
    std::vector<std::string> lines;
    CddbStatus status = Command(*c, command, lines);
    if (status != 0) return status;
    // Cleared only after the server has answered, so a lookup that fails on the way keeps the
    // earlier matches.
    c->matches.clear();
    int code = Code(lines);
    // With 200 the one match stands on the status line itself. With 210 and 211 the candidates
    // follow on lines of their own; both are given as fuzzy, since the caller has to choose. 202
    // means no match.
    if (code == 200) {
        c->matches.push_back(Candidate(lines[0].substr(4)));
        *kind = kExactMatch;
    } else if (code == 210 || code == 211) {
        for (size_t i = 1; i < lines.size() && lines[i] != "."; ++i)
            c->matches.push_back(Candidate(lines[i]));
        *kind = c->matches.empty() ? kNoMatch : kFuzzyMatch;
    } else if (code == 202) {
        *kind = kNoMatch;
    } else {
        return kServerError;
    }
    // The reply does not repeat the TOC. It is kept on each match, and on copies of it, because
    // Entry needs the track starts when the disc is submitted.
    for (auto& disc : c->matches)
        disc->toc = toc;
    return 0;
}

CDDB_EXPORT CddbControl_GetMatchedDisc(CddbObject control, CddbObject* disc) {
    Control* c = As<Control>(control);
    if (!c || !disc || c->matches.empty()) return kBadArgument;
    // Works on a copy, so the stored candidate stays as the lookup left it. Needs a lookup with at
    // least one match before it, and asks the server again on each call.
    auto full = std::make_shared<Disc>(*c->matches[0]);
    CddbStatus status = ReadFull(*c, *full);
    if (status != 0) return status;
    *disc = HandOut(full);
    return 0;
}

CDDB_EXPORT CddbControl_GetMatchedDiscs(CddbObject control, CddbObject* discs) {
    Control* c = As<Control>(control);
    if (!c || !discs) return kBadArgument;
    auto list = std::make_shared<Discs>();
    // Copies the pointers, not the discs: the list outlives the next lookup, which only empties
    // the control's own vector. Without matches the list is empty and the call still succeeds.
    list->discs = c->matches;
    *discs = HandOut(list);
    return 0;
}

CDDB_EXPORT CddbDiscs_GetCount(CddbObject discs, int32_t* count) {
    Discs* d = As<Discs>(discs);
    if (!d || !count) return kBadArgument;
    *count = int32_t(d->discs.size());
    return 0;
}

CDDB_EXPORT CddbDiscs_GetDisc(CddbObject discs, int32_t index, CddbObject* disc) {
    Discs* d = As<Discs>(discs);
    // Indices start at 1 in this interface. The test for less than 1 comes first, since a negative
    // index would turn into a huge size_t.
    if (!d || !disc || index < 1 || size_t(index) > d->discs.size()) return kBadArgument;
    *disc = HandOut(d->discs[size_t(index) - 1]);
    return 0;
}

CDDB_EXPORT CddbControl_GetFullDiscInfo(CddbObject control, CddbObject disc, int32_t, CddbObject* full) {
    Control* c = As<Control>(control);
    Disc* d = As<Disc>(disc);
    if (!c || !d || !full) return kBadArgument;
    // The copy shares its credits and tracks with the original at first. ReadFull puts new ones in
    // their place instead of editing them, so the caller's disc does not change.
    auto copy = std::make_shared<Disc>(*d);
    CddbStatus status = ReadFull(*c, *copy);
    if (status != 0) return status;
    *full = HandOut(copy);
    return 0;
}

// Defines a getter for one text field of Disc. A field without a value answers 1 through GiveText,
// as happens with the year of a disc that is still only a candidate.
#define DISC_TEXT(name, field)                                                                                  \
    CDDB_EXPORT name(CddbObject disc, const char** text) {                                                      \
        Disc* d = As<Disc>(disc);                                                                               \
        return d ? GiveText(d->field, text) : kBadArgument;                                                     \
    }
DISC_TEXT(CddbDisc_GetTitle, title)
DISC_TEXT(CddbDisc_GetArtist, artist)
DISC_TEXT(CddbDisc_GetGenreId, genre)
DISC_TEXT(CddbDisc_GetYear, year)
DISC_TEXT(CddbDisc_GetMediaId, mediaID)
DISC_TEXT(CddbDisc_GetMuiId, muiID)

CDDB_EXPORT CddbDisc_GetTotalInSet(CddbObject disc, const char** text) {
    return As<Disc>(disc) ? GiveText("", text) : kBadArgument;
}
CDDB_EXPORT CddbDisc_GetNumberInSet(CddbObject disc, const char** text) {
    return As<Disc>(disc) ? GiveText("", text) : kBadArgument;
}

CDDB_EXPORT CddbDisc_GetCompilation(CddbObject disc, int32_t* flag) {
    if (!As<Disc>(disc) || !flag) return kBadArgument;
    *flag = 0;
    // The same "no value" status GiveText uses: the flag is set, but the entry does not say
    // whether the disc is a compilation.
    return 1;
}

// Gives 0 for a disc taken straight from CddbControl_GetMatchedDiscs; its tracks come only with
// the copy from CddbControl_GetFullDiscInfo.
CDDB_EXPORT CddbDisc_GetNumTracks(CddbObject disc, int32_t* count) {
    Disc* d = As<Disc>(disc);
    if (!d || !count) return kBadArgument;
    *count = int32_t(d->tracks.size());
    return 0;
}

CDDB_EXPORT CddbDisc_GetTrack(CddbObject disc, int32_t index, CddbObject* track) {
    Disc* d = As<Disc>(disc);
    if (!d || !track || index < 1 || size_t(index) > d->tracks.size()) return kBadArgument;
    *track = HandOut(d->tracks[size_t(index) - 1]);
    return 0;
}

CDDB_EXPORT CddbDisc_GetCredits(CddbObject disc, CddbObject* credits) {
    Disc* d = As<Disc>(disc);
    if (!d || !credits) return kBadArgument;
    *credits = HandOut(d->credits);
    return 0;
}

CDDB_EXPORT CddbTrack_GetCredits(CddbObject track, CddbObject* credits) {
    Track* t = As<Track>(track);
    if (!t || !credits) return kBadArgument;
    *credits = HandOut(t->credits);
    return 0;
}

CDDB_EXPORT CddbCredits_GetCount(CddbObject credits, int32_t* count) {
    Credits* c = As<Credits>(credits);
    if (!c || !count) return kBadArgument;
    *count = int32_t(c->credits.size());
    return 0;
}

CDDB_EXPORT CddbCredits_GetCredit(CddbObject credits, int32_t index, CddbObject* credit) {
    Credits* c = As<Credits>(credits);
    if (!c || !credit || index < 1 || size_t(index) > c->credits.size()) return kBadArgument;
    *credit = HandOut(c->credits[size_t(index) - 1]);
    return 0;
}

// A role is known by its name: the id is the name.
CDDB_EXPORT CddbCredit_GetId(CddbObject credit, const char** text) {
    Credit* c = As<Credit>(credit);
    return c ? GiveText(c->role, text) : kBadArgument;
}

CDDB_EXPORT CddbCredit_GetName(CddbObject credit, const char** text) {
    Credit* c = As<Credit>(credit);
    return c ? GiveText(c->name, text) : kBadArgument;
}

// Needs no server: it takes the id that CddbCredit_GetId gave and wraps it, so CddbRole_GetName
// answers the same text.
CDDB_EXPORT CddbControl_GetRoleInfo(CddbObject control, const char* id, CddbObject* role) {
    if (!As<Control>(control) || !role || Safe(id).empty()) return kBadArgument;
    auto r = std::make_shared<Role>();
    r->name = id;
    *role = HandOut(r);
    return 0;
}

CDDB_EXPORT CddbRole_GetName(CddbObject role, const char** text) {
    Role* r = As<Role>(role);
    return r ? GiveText(r->name, text) : kBadArgument;
}

#define TRACK_TEXT(name, field)                                                                                 \
    CDDB_EXPORT name(CddbObject track, const char** text) {                                                     \
        Track* t = As<Track>(track);                                                                            \
        return t ? GiveText(t->field, text) : kBadArgument;                                                     \
    }
TRACK_TEXT(CddbTrack_GetTitle, title)
TRACK_TEXT(CddbTrack_GetArtist, artist)
TRACK_TEXT(CddbTrack_GetGenreId, genre)
TRACK_TEXT(CddbTrack_GetYear, year)

// A category is its own genre: its own meta genre with itself as the one sub-genre.
CDDB_EXPORT CddbControl_GetGenreInfo(CddbObject control, const char* id, CddbObject* genre) {
    if (!As<Control>(control) || !genre || Safe(id).empty()) return kBadArgument;
    auto g = std::make_shared<Genre>();
    g->id = id;
    *genre = HandOut(g);
    return 0;
}

CDDB_EXPORT CddbGenre_GetName(CddbObject genre, const char** text) {
    Genre* g = As<Genre>(genre);
    return g ? GiveText(g->id, text) : kBadArgument;
}
CDDB_EXPORT CddbGenre_GetId(CddbObject genre, const char** text) { return CddbGenre_GetName(genre, text); }
CDDB_EXPORT CddbGenre_GetParent(CddbObject genre, const char** text) { return CddbGenre_GetName(genre, text); }

CDDB_EXPORT CddbControl_GetGenreTree(CddbObject control, int32_t, CddbObject* tree) {
    Control* c = As<Control>(control);
    if (!c || !tree) return kBadArgument;
    *tree = nullptr;
    std::vector<std::string> lines;
    CddbStatus status = Command(*c, "cddb lscat", lines);
    if (status != 0) return status;
    if (Code(lines) != 210) return kServerError;
    auto list = std::make_shared<GenreList>();
    // After the status line each line is one category, up to the closing dot.
    for (size_t i = 1; i < lines.size() && lines[i] != "."; ++i) {
        if (lines[i].empty()) continue;
        auto g = std::make_shared<Genre>();
        g->id = lines[i];
        list->genres.push_back(g);
    }
    *tree = HandOut(list);
    return 0;
}

CDDB_EXPORT CddbGenreTree_GetCount(CddbObject tree, int32_t* count) {
    GenreList* l = As<GenreList>(tree);
    if (!l || !count) return kBadArgument;
    *count = int32_t(l->genres.size());
    return 0;
}

CDDB_EXPORT CddbGenreTree_GetMetaGenre(CddbObject tree, int32_t index, CddbObject* genre) {
    GenreList* l = As<GenreList>(tree);
    if (!l || !genre || index < 1 || size_t(index) > l->genres.size()) return kBadArgument;
    *genre = HandOut(l->genres[size_t(index) - 1]);
    return 0;
}

// Picks the genres whose id equals the given one, which for a category id from this tree is the
// category itself. An unknown id gives an empty list and still succeeds.
CDDB_EXPORT CddbGenreTree_GetSubGenreList(CddbObject tree, const char* id, CddbObject* list) {
    GenreList* l = As<GenreList>(tree);
    if (!l || !list) return kBadArgument;
    auto sub = std::make_shared<GenreList>();
    for (auto& g : l->genres)
        if (g->id == Safe(id)) sub->genres.push_back(g);
    *list = HandOut(sub);
    return 0;
}

CDDB_EXPORT CddbGenreList_GetCount(CddbObject list, int32_t* count) { return CddbGenreTree_GetCount(list, count); }
CDDB_EXPORT CddbGenreList_GetGenre(CddbObject list, int32_t index, CddbObject* genre) {
    return CddbGenreTree_GetMetaGenre(list, index, genre);
}

// Makes a blank disc with one empty track for each start in the TOC. The caller fills in the texts
// afterwards and must set a genre, without which CddbControl_SubmitDisc refuses the disc.
CDDB_EXPORT CddbControl_GetSubmitDisc(CddbObject control, const char* toc, const char* mediaID, const char* muiID,
                                      CddbObject* disc) {
    std::vector<long> offsets;
    if (!As<Control>(control) || !disc || !ParseTOC(toc, offsets)) return kBadArgument;
    auto d = std::make_shared<Disc>();
    d->toc = toc;
    d->discID = DiscIDOf(offsets);
    d->mediaID = Safe(mediaID);
    d->muiID = Safe(muiID);
    for (size_t i = 0; i + 1 < offsets.size(); ++i)
        d->tracks.push_back(std::make_shared<Track>());
    *disc = HandOut(d);
    return 0;
}

// Defines a setter for one text field of Disc. It writes to the shared object, so other handles to
// the same disc see the new text.
#define DISC_PUT(name, field)                                                                                   \
    CDDB_EXPORT name(CddbObject disc, const char* text) {                                                       \
        Disc* d = As<Disc>(disc);                                                                               \
        if (!d) return kBadArgument;                                                                            \
        d->field = Safe(text);                                                                                  \
        return 0;                                                                                               \
    }
DISC_PUT(CddbDisc_PutTitle, title)
DISC_PUT(CddbDisc_PutArtist, artist)
DISC_PUT(CddbDisc_PutGenreId, genre)

CDDB_EXPORT CddbDisc_GetTracks(CddbObject disc, CddbObject* tracks) {
    Disc* d = As<Disc>(disc);
    if (!d || !tracks) return kBadArgument;
    auto t = std::make_shared<Tracks>();
    // The static cast is sound because As has just proved the type. Taking the shared pointer from
    // the handle, not the raw one from As, gives the list its own share in the disc.
    t->disc = std::static_pointer_cast<Disc>(static_cast<Ref*>(disc)->object);
    *tracks = HandOut(t);
    return 0;
}

CDDB_EXPORT CddbTracks_GetTrack(CddbObject tracks, int32_t index, CddbObject* track) {
    Tracks* t = As<Tracks>(tracks);
    if (!t || !track || index < 1 || size_t(index) > t->disc->tracks.size()) return kBadArgument;
    *track = HandOut(t->disc->tracks[size_t(index) - 1]);
    return 0;
}

CDDB_EXPORT CddbTrack_PutTitle(CddbObject track, const char* text) {
    Track* t = As<Track>(track);
    if (!t) return kBadArgument;
    t->title = Safe(text);
    return 0;
}

CDDB_EXPORT CddbTrack_PutArtist(CddbObject track, const char* text) {
    Track* t = As<Track>(track);
    if (!t) return kBadArgument;
    t->artist = Safe(text);
    return 0;
}

namespace {
// A line of the entry without line breaks, which would start keys of their own.
std::string OneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c == '\n' || c == '\r') c = ' ';
    return out;
}

// Builds the entry in the xmcd format, the reverse of what ReadFull takes apart. Tracks are
// written from 0 although the handles count from 1. Credits are not written: EXTD and the EXTT
// lines go out without text.
std::string Entry(const Disc& disc, const Control& control) {
    std::vector<long> offsets;
    // A disc without a usable TOC is not refused here. The loop condition i + 1 < size() holds up
    // for an empty list, where size() - 1 would wrap around.
    ParseTOC(disc.toc.c_str(), offsets);
    std::string out = "# xmcd\n#\n# Track frame offsets:\n";
    for (size_t i = 0; i + 1 < offsets.size(); ++i)
        out += "#\t" + std::to_string(offsets[i]) + "\n";
    out += "#\n# Disc length: " + std::to_string(offsets.empty() ? 0 : offsets.back() / 75) + " seconds\n#\n";
    out += "# Revision: 0\n# Submitted via: " + control.clientName + " " + control.version + "\n#\n";
    out += "DISCID=" + disc.discID + "\n";
    // Joined the way SplitTitle divides it. With no artist the title stands alone, and reading it
    // back gives that text as artist and title both.
    out += "DTITLE=" + OneLine(disc.artist.empty() ? disc.title : disc.artist + " / " + disc.title) + "\n";
    out += "DYEAR=" + OneLine(disc.year) + "\nDGENRE=" + OneLine(disc.genre) + "\n";
    for (size_t i = 0; i < disc.tracks.size(); ++i) {
        const Track& t = *disc.tracks[i];
        out += "TTITLE" + std::to_string(i) + "=" +
               OneLine(t.artist.empty() ? t.title : t.artist + " / " + t.title) + "\n";
    }
    out += "EXTD=\n";
    for (size_t i = 0; i < disc.tracks.size(); ++i)
        out += "EXTT" + std::to_string(i) + "=\n";
    out += "PLAYORDER=\n";
    return out;
}
} // namespace

CDDB_EXPORT CddbControl_SubmitDisc(CddbObject control, CddbObject disc, int32_t, int32_t* result) {
    Control* c = As<Control>(control);
    Disc* d = As<Disc>(disc);
    // The genre is sent as the Category header, which tells the server where to file the entry, so
    // a disc without one is refused before anything is sent.
    if (!c || !d || d->genre.empty()) return kBadArgument;
    Settings settings;
    if (!ReadSettings(settings)) return kNotConfigured;
    c->cancelled = false;
    std::string body = Entry(*d, *c);
    // Genre and email pass through OneLine because a line break in them would end the header
    // early. Content-Length is the size in bytes, so UTF-8 titles are counted as they are sent.
    std::string request = "POST " + settings.submitPath + " HTTP/1.0\r\nHost: " + settings.host +
                          "\r\nCategory: " + OneLine(d->genre) + "\r\nDiscid: " + d->discID +
                          "\r\nUser-Email: " + OneLine(settings.email) +
                          "\r\nSubmit-Mode: " + (c->options.testSubmit ? "test" : "submit") +
                          "\r\nCharset: UTF-8\r\nX-Cddbd-Note: Sent by " + c->clientName +
                          "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body;
    std::string reply;
    CddbStatus status = Exchange(*c, settings, request, reply);
    if (status != 0) return status;
    // Exchange has already checked the HTTP status. The body starts with a CDDB code of its own,
    // and the entry is accepted only if that is 200 too.
    if (atoi(reply.c_str()) != 200) return kServerError;
    if (result) *result = 0;
    return 0;
}
