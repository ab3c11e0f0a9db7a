package com.quorvane.pelagor;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.net.HttpURLConnection;
import java.net.URL;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Collections;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;

/**
 * The online board's client: one thread of its own that talks to the player's board server
 * (docs/LEADERBOARD.md has the API) and keeps its files in the board folder the host names:
 *
 * <pre>
 *   token      the player's id and token, two lines, mode 0600 (never logged)
 *   seed       one issued, unused seed and its expiry (unix seconds), for the next launch
 *   queue/     replays waiting for upload, one file each
 *   refused/   replays the server refused for good, each with NAME.why beside it
 * </pre>
 *
 * <p>Round after round the thread registers the player when there is no token (once per
 * launch when the server refuses the name), fetches a seed when there is none, uploads each
 * queued replay that the running session does not hold, and refreshes the board it shows. A
 * replay answered 200 is removed; 400, 413 and 422 move it to {@code refused/} with the
 * server's reason; anything else (5xx, 429, no answer) keeps it for later. Network trouble
 * backs off from 2 s to 5 min; a 429 waits as long as its Retry-After says. Every file is
 * written to a temporary file and renamed into place, so a kill at any moment leaves either
 * the old file or the new one, and the queue survives quitting and kills alike.
 *
 * <p>The host's calls ({@link #start}, {@link #hold}, {@link #end}, {@link #view}, {@link
 * #refresh}) return at once, except {@code end}, which waits at most the time it is given.
 */
final class BoardClient implements Runnable {
    static final int CONNECT_TIMEOUT_MS = 5000;
    static final int READ_TIMEOUT_MS = 20000;
    static final long IDLE_MS = 1000;
    static final long MIN_BACKOFF_MS = 2000;
    static final long MAX_BACKOFF_MS = 300000;
    static final long MAX_RETRY_AFTER_S = 3600;
    static final int MAX_ANSWER_BYTES = 1 << 20;

    /** What the thread logs goes here (the host's debug log); never a token. */
    interface Log {
        void line(String text);
    }

    private static BoardClient current;

    private final Path dir, queue, refused, tokenFile, seedFile;
    private final String server;
    private final String name;
    private final Log log;
    private final Set<String> held = ConcurrentHashMap.newKeySet();
    // Failed tries per queued replay this launch: a replay the server keeps failing on goes
    // behind the others, so it cannot stop the queue.
    private final Map<String, Integer> failures = new ConcurrentHashMap<>();
    private final Object signal = new Object();
    private boolean woken;  // guarded by signal
    private volatile boolean stopped;
    private volatile long roundsDone;
    private volatile boolean refreshWanted = true;
    private volatile String view;
    private String status = "not reached yet";
    private volatile boolean nameRefused;
    private volatile boolean lastRoundFailed;
    private long backoffMs = 0;
    private Thread thread;

    private BoardClient(Path dir, String server, String name, Log log) {
        this.dir = dir;
        this.queue = dir.resolve("queue");
        this.refused = dir.resolve("refused");
        this.tokenFile = dir.resolve("token");
        this.seedFile = dir.resolve("seed");
        String s = server.trim();
        while (s.endsWith("/")) s = s.substring(0, s.length() - 1);
        this.server = s;
        this.name = name;
        this.log = log;
    }

    // ---- The host's calls ---------------------------------------------------------------------

    /** Starts the thread for this folder, server and player name (stopping one that runs). */
    static synchronized void start(String dir, String server, String name, Log log) {
        // The session's held replay stays held across a restart (the settings changed).
        Set<String> stillHeld = current != null ? current.held : Collections.<String>emptySet();
        stopCurrent();
        if (!server.startsWith("http://") && !server.startsWith("https://")) {
            log.line("the server address '" + printable(server) + "' is not http://HOST:PORT; the online board is off");
            return;
        }
        if (server.startsWith("http://") && !isLoopback(server))
            log.line("the server " + printable(server) + " is reached over plain http: the token travels unencrypted; "
                     + "prefer https://");
        BoardClient client = new BoardClient(Paths.get(dir), server, name, log);
        client.held.addAll(stillHeld);
        client.thread = new Thread(client, "pelagor-board");
        client.thread.setDaemon(true);  // the game never waits for it to quit
        current = client;
        client.thread.start();
    }

    static synchronized void stopCurrent() {
        if (current == null) return;
        current.stopped = true;
        current.wake();
        current = null;
    }

    private static synchronized BoardClient current() {
        return current;
    }

    /** The running session keeps this queued replay growing: it is not sent until released. */
    static void hold(String fileName) {
        BoardClient client = current();
        if (client != null) client.held.add(fileName);
    }

    /**
     * The session is over: its replays may go. Waits up to {@code millis} for the client to
     * settle (the queue sent, the player registered, a seed kept for the next launch), less
     * when a round cannot reach the server; returns how many replays are still waiting (-1
     * when the board is off).
     */
    static int end(long millis) {
        BoardClient client = current();
        if (client == null) return -1;
        client.held.clear();
        client.wake();
        long deadline = System.nanoTime() + millis * 1000000L;
        long woken = client.roundsDone;
        for (;;) {
            // A replay being sent is still in the queue until the server has answered.
            int left = client.queued().size();
            if ((left == 0 && client.settled()) || System.nanoTime() >= deadline) return left;
            // A whole round since the wake that could not reach the server: no use waiting.
            if (client.roundsDone > woken && client.lastRoundFailed) return left;
            try {
                Thread.sleep(20);
            } catch (InterruptedException interrupted) {
                Thread.currentThread().interrupt();
                return left;
            }
        }
    }

    /** Nothing to do but wait for the next session: registered (or refused) and holding a seed. */
    private boolean settled() {
        if (nameRefused || name == null || name.isEmpty()) return true;
        return Files.exists(tokenFile) && Files.exists(seedFile);
    }

    /**
     * The board as last fetched (see {@link #render}; only "server" when it never was), then
     * "status ok" or "status WHY" for the last round; null when the board is off.
     */
    static String view() {
        BoardClient client = current();
        if (client == null) return null;
        String board = client.view;
        if (board == null) board = "server\t" + client.server + "\n";
        synchronized (client) {
            return board + "status\t" + client.status + "\n";
        }
    }

    /** Asks for a fresh copy of the board at the next round (the overlay was opened). */
    static void refresh() {
        BoardClient client = current();
        if (client == null) return;
        client.refreshWanted = true;
        client.wake();
    }

    // ---- The thread ---------------------------------------------------------------------------

    @Override
    public void run() {
        try {
            Files.createDirectories(queue);
            Files.createDirectories(refused);
            try {
                Files.setPosixFilePermissions(dir, PosixFilePermissions.fromString("rwx------"));
            } catch (IOException | UnsupportedOperationException notPosix) {
                // the token file has its own mode; the folder's is a second fence
            }
        } catch (IOException e) {
            log.line("cannot make the board folder '" + dir + "': " + e.getMessage() + "; the online board is off");
            return;
        }
        while (!stopped) {
            long pauseMs = IDLE_MS;
            boolean wakeable = true;
            try {
                round();
                backoffMs = 0;
                if (lastRoundFailed) log.line("the server " + server + " answers again");
                lastRoundFailed = false;
            } catch (RetryLater later) {
                pauseMs = later.seconds * 1000L;
                wakeable = false;  // a 429 says how long to stay away
                setStatus("busy, asked to wait " + later.seconds + " s");
                log.line("the server " + server + " is busy; next try in " + later.seconds + " s");
            } catch (IOException | ServerTrouble e) {
                backoffMs = backoffMs == 0 ? MIN_BACKOFF_MS : Math.min(MAX_BACKOFF_MS, backoffMs * 2);
                pauseMs = backoffMs;
                setStatus("cannot be reached (" + e.getMessage() + ")");
                if (!lastRoundFailed)
                    log.line("cannot reach " + server + ": " + e.getMessage() + "; retrying with back-off");
                lastRoundFailed = true;
            } catch (RuntimeException e) {
                backoffMs = MAX_BACKOFF_MS;
                pauseMs = backoffMs;
                log.line("the board client stumbled: " + e + "; retrying in 5 min");
            }
            roundsDone++;
            pause(pauseMs, wakeable);
        }
    }

    private void round() throws IOException, ServerTrouble, RetryLater {
        String[] token = readToken();
        if (token == null) {
            if (nameRefused) return;
            if (name == null || name.isEmpty()) {
                setStatus("no player name is set");
                return;
            }
            register();
            token = readToken();
            if (token == null) return;
        }
        if (!Files.exists(seedFile)) fetchSeed(token);
        for (Path replay : queued()) {
            if (stopped) return;
            if (!Files.exists(tokenFile)) return;  // rejected: register first
            upload(token, replay);
        }
        if (refreshWanted) {
            refreshView(token);
            refreshWanted = false;
        }
    }

    private void register() throws IOException, ServerTrouble, RetryLater {
        Answer a = call("POST", "/v1/players", null, ("{\"name\": " + BoardJson.quote(name) + "}").getBytes(StandardCharsets.UTF_8),
                        "application/json");
        if (a.status == 201) {
            Object body = a.json();
            long id = BoardJson.number(body, "id", -1);
            String token = BoardJson.string(body, "token");
            if (id < 0 || token == null || token.isEmpty() || !printableAscii(token))
                throw new ServerTrouble("a registration answer without an id and a token");
            writeAtomically(tokenFile, (id + "\n" + token + "\n").getBytes(StandardCharsets.US_ASCII), true);
            log.line("registered as '" + printable(name) + "' (player " + id + ") at " + server);
            return;
        }
        if (a.status == 400 || a.status == 409) {
            nameRefused = true;
            String why = a.message();
            setStatus("the name '" + printable(name) + "' cannot be used: " + why);
            log.line("the server refused the name '" + printable(name) + "': " + why + "; choose another in the settings");
            return;
        }
        a.failUnlessRetryable();
    }

    private void fetchSeed(String[] token) throws IOException, ServerTrouble, RetryLater {
        Answer a = call("POST", "/v1/seeds", token[1], new byte[0], "application/json");
        if (a.status == 201) {
            Object body = a.json();
            String seed = BoardJson.string(body, "seed");
            long expires = BoardJson.number(body, "expires", 0);
            if (seed == null || !seed.matches("[0-9]{1,20}")) throw new ServerTrouble("a seed answer without a seed");
            writeAtomically(seedFile, (seed + "\n" + expires + "\n").getBytes(StandardCharsets.US_ASCII), true);
            return;
        }
        if (a.status == 401) {
            tokenRejected();
            return;
        }
        a.failUnlessRetryable();
    }

    private void upload(String[] token, Path replay) throws IOException, ServerTrouble, RetryLater {
        byte[] bytes;
        try {
            bytes = Files.readAllBytes(replay);
        } catch (NoSuchFileException gone) {
            return;
        }
        String file = replay.getFileName().toString();
        Answer a;
        try {
            a = call("POST", "/v1/sessions", token[1], bytes, "text/plain; charset=utf-8");
        } catch (IOException e) {
            failures.merge(file, 1, Integer::sum);
            throw e;
        }
        if (a.status == 200) {
            Object body = a.json();
            Files.deleteIfExists(replay);
            StringBuilder credited = new StringBuilder();
            for (Object level : BoardJson.array(body, "credited")) {
                if (credited.length() > 0) credited.append(", ");
                credited.append("level ").append(BoardJson.number(level, "level", 0)).append(": ")
                        .append(BoardJson.number(level, "hunted", 0));
            }
            long rank = BoardJson.number(body, "rank", 0);  // null while the total is 0
            log.line("sent " + file + ": " + (credited.length() == 0 ? "no best raised" : credited) + "; total "
                     + BoardJson.number(body, "total", 0) + (rank > 0 ? ", rank " + rank : ", not on the board yet"));
            refreshWanted = true;
            return;
        }
        if (a.status == 400 || a.status == 413 || a.status == 422) {
            String why = "HTTP " + a.status + " " + a.code() + ": " + a.message() + "\n";
            // The reason first: a kill between the two leaves the replay queued, to be refused again.
            writeAtomically(refused.resolve(file + ".why"), why.getBytes(StandardCharsets.UTF_8), false);
            Files.move(replay, refused.resolve(file), StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
            log.line("the server refused " + file + ": " + printable(a.message()) + " (kept in refused/)");
            return;
        }
        if (a.status == 401) {
            tokenRejected();
            return;
        }
        failures.merge(file, 1, Integer::sum);
        a.failUnlessRetryable();
    }

    private void refreshView(String[] token) throws IOException, ServerTrouble, RetryLater {
        Answer board = call("GET", "/v1/board?offset=0&limit=10", null, null, null);
        board.failUnlessOk();
        Answer me = call("GET", "/v1/players/" + token[0] + "/rank?around=0", null, null, null);
        if (me.status != 200 && me.status != 404) me.failUnlessOk();
        String text = render(server, board.json(), me.status == 200 ? me.json() : null);
        synchronized (this) {
            status = "ok";
        }
        view = text;
    }

    /**
     * The board for the host: "server URL", "players N", up to ten "entry RANK NAME TOTAL"
     * lines, and "me RANK NAME TOTAL" when the player is on it; fields tab-separated, names
     * made printable (no tabs or line breaks from the server get through).
     */
    static String render(String server, Object board, Object me) {
        StringBuilder out = new StringBuilder();
        out.append("server\t").append(server).append('\n');
        out.append("players\t").append(BoardJson.number(board, "players", 0)).append('\n');
        int shown = 0;
        for (Object entry : BoardJson.array(board, "entries")) {
            if (shown++ == 10) break;
            row(out, "entry", entry);
        }
        // The player's rank is null while their total is 0: not on the board yet.
        if (me != null && BoardJson.number(me, "rank", 0) > 0) row(out, "me", me);
        return out.toString();
    }

    private static void row(StringBuilder out, String kind, Object entry) {
        String n = BoardJson.string(entry, "name");
        out.append(kind).append('\t').append(BoardJson.number(entry, "rank", 0)).append('\t')
           .append(printable(n == null ? "" : n)).append('\t').append(BoardJson.number(entry, "total", 0)).append('\n');
    }

    // ---- Files ----------------------------------------------------------------------------------

    /**
     * The replays waiting, without the ones the session holds: those that failed least first,
     * then by name (the oldest first).
     */
    private List<Path> queued() {
        List<Path> files = new ArrayList<>();
        try (DirectoryStream<Path> entries = Files.newDirectoryStream(queue)) {
            for (Path entry : entries) {
                String file = entry.getFileName().toString();
                // Only whole replays: not the temporaries of a write in progress, or of one a kill
                // cut short ("NAME.replay.XXXXXX", ".NAME...tmp").
                if (!file.endsWith(".replay") || file.startsWith(".") || held.contains(file) || !Files.isRegularFile(entry))
                    continue;
                files.add(entry);
            }
        } catch (IOException noQueue) {
            return files;
        }
        files.sort(Comparator.comparing((Path p) -> failures.getOrDefault(p.getFileName().toString(), 0))
                             .thenComparing(Comparator.naturalOrder()));
        return files;
    }

    private String[] readToken() throws IOException {
        List<String> lines;
        try {
            lines = Files.readAllLines(tokenFile, StandardCharsets.US_ASCII);
        } catch (NoSuchFileException none) {
            return null;
        } catch (java.nio.charset.MalformedInputException garbled) {
            lines = Collections.emptyList();
        }
        if (lines.size() >= 2 && lines.get(0).matches("[0-9]{1,18}") && !lines.get(1).isEmpty()) {
            return new String[] {lines.get(0), lines.get(1)};
        }
        // Kept aside, not deleted: it may still be the player's only copy.
        Files.move(tokenFile, dir.resolve("token.damaged"), StandardCopyOption.REPLACE_EXISTING);
        log.line("the token file was damaged; moved to token.damaged, registering again");
        return null;
    }

    private void tokenRejected() throws IOException {
        Files.move(tokenFile, dir.resolve("token.rejected"), StandardCopyOption.REPLACE_EXISTING);
        Files.deleteIfExists(seedFile);
        log.line("the server " + server + " does not know this player's token (moved to token.rejected); registering again");
    }

    /** Writes a temporary file beside {@code target}, syncs it and renames it over the target. */
    static void writeAtomically(Path target, byte[] bytes, boolean secret) throws IOException {
        Path folder = target.getParent();
        Path temp = secret
            ? Files.createTempFile(folder, "." + target.getFileName(), ".tmp",
                                   PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rw-------")))
            : Files.createTempFile(folder, "." + target.getFileName(), ".tmp");
        try {
            try (FileChannel out = FileChannel.open(temp, StandardOpenOption.WRITE, StandardOpenOption.TRUNCATE_EXISTING)) {
                ByteBuffer buffer = ByteBuffer.wrap(bytes);
                while (buffer.hasRemaining()) out.write(buffer);
                out.force(true);
            }
            Files.move(temp, target, StandardCopyOption.ATOMIC_MOVE, StandardCopyOption.REPLACE_EXISTING);
        } finally {
            Files.deleteIfExists(temp);
        }
        try (FileChannel folderHandle = FileChannel.open(folder, StandardOpenOption.READ)) {
            folderHandle.force(true);
        } catch (IOException notSyncable) {
            // some file systems cannot sync a folder; the rename is still atomic
        }
    }

    // ---- HTTP -----------------------------------------------------------------------------------

    /** The server answered something that is neither success nor a refusal: try later. */
    static final class ServerTrouble extends Exception {
        private static final long serialVersionUID = 1L;

        ServerTrouble(String what) {
            super(what);
        }
    }

    static final class RetryLater extends Exception {
        private static final long serialVersionUID = 1L;
        final long seconds;

        RetryLater(long seconds) {
            super("retry after " + seconds + " s");
            this.seconds = seconds;
        }
    }

    static final class Answer {
        int status;
        String body = "";
        String retryAfter;

        Object json() throws ServerTrouble {
            try {
                return BoardJson.parse(body);
            } catch (IllegalArgumentException e) {
                throw new ServerTrouble("HTTP " + status + " with a body that is not JSON");
            }
        }

        String code() {
            try {
                String c = BoardJson.string(BoardJson.parse(body), "error");
                return c == null ? "error" : printable(c);
            } catch (IllegalArgumentException e) {
                return "error";
            }
        }

        String message() {
            try {
                String m = BoardJson.string(BoardJson.parse(body), "message");
                if (m != null) return printable(m);
            } catch (IllegalArgumentException e) {
                // fall through: the status alone
            }
            return "HTTP " + status;
        }

        void failUnlessOk() throws ServerTrouble, RetryLater {
            if (status == 200) return;
            failUnlessRetryable();
        }

        /** 429 waits as it is told; everything else is trouble to back off from. */
        void failUnlessRetryable() throws ServerTrouble, RetryLater {
            if (status == 429) throw new RetryLater(retryAfterSeconds(retryAfter));
            throw new ServerTrouble("HTTP " + status + (body.isEmpty() ? "" : " " + code()));
        }
    }

    /** Retry-After in seconds (1 … 1 h); a missing or unreadable one means 60 s. */
    static long retryAfterSeconds(String header) {
        if (header == null) return 60;
        try {
            long s = Long.parseLong(header.trim());
            return Math.max(1, Math.min(MAX_RETRY_AFTER_S, s));
        } catch (NumberFormatException notSeconds) {
            return 60;
        }
    }

    private Answer call(String method, String path, String token, byte[] body, String type) throws IOException {
        HttpURLConnection c = (HttpURLConnection) new URL(server + path).openConnection();
        try {
            c.setConnectTimeout(CONNECT_TIMEOUT_MS);
            c.setReadTimeout(READ_TIMEOUT_MS);
            c.setInstanceFollowRedirects(false);  // the token goes to the address the player chose, nowhere else
            c.setUseCaches(false);
            c.setRequestMethod(method);
            c.setRequestProperty("Accept", "application/json");
            c.setRequestProperty("User-Agent", "pelagor-board-client");
            if (token != null) c.setRequestProperty("Authorization", "Bearer " + token);
            if (body != null) {
                c.setDoOutput(true);
                c.setRequestProperty("Content-Type", type);
                c.setFixedLengthStreamingMode(body.length);
                try (OutputStream out = c.getOutputStream()) {
                    out.write(body);
                }
            }
            Answer a = new Answer();
            a.status = c.getResponseCode();
            a.retryAfter = c.getHeaderField("Retry-After");
            InputStream in = a.status >= 400 ? c.getErrorStream() : c.getInputStream();
            if (in != null) {
                try (InputStream stream = in) {
                    a.body = readCapped(stream);
                }
            }
            return a;
        } finally {
            c.disconnect();
        }
    }

    private static String readCapped(InputStream in) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] buffer = new byte[8192];
        int n;
        while ((n = in.read(buffer)) > 0) {
            if (out.size() + n > MAX_ANSWER_BYTES) throw new IOException("an answer over " + MAX_ANSWER_BYTES + " bytes");
            out.write(buffer, 0, n);
        }
        return new String(out.toByteArray(), StandardCharsets.UTF_8);
    }

    // ---- Small helpers --------------------------------------------------------------------------

    private void wake() {
        synchronized (signal) {
            woken = true;
            signal.notifyAll();
        }
    }

    private void pause(long millis, boolean wakeable) {
        long deadline = System.nanoTime() + millis * 1000000L;
        synchronized (signal) {
            if (wakeable && woken) {
                woken = false;
                return;
            }
            for (;;) {
                long left = (deadline - System.nanoTime()) / 1000000L;
                if (stopped || left <= 0) break;
                try {
                    signal.wait(left);
                } catch (InterruptedException interrupted) {
                    return;
                }
                if (wakeable && woken) break;
            }
            if (wakeable) woken = false;
        }
    }

    private synchronized void setStatus(String text) {
        status = text;
    }

    private static boolean isLoopback(String url) {
        try {
            String host = new URL(url).getHost();
            return host.equals("localhost") || host.startsWith("127.") || host.equals("[::1]") || host.equals("::1");
        } catch (java.net.MalformedURLException bad) {
            return false;
        }
    }

    private static boolean printableAscii(String text) {
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c <= 0x20 || c >= 0x7f) return false;
        }
        return true;
    }

    /** Control characters (tabs, line breaks) as '?', at most 80 characters. */
    static String printable(String text) {
        StringBuilder out = new StringBuilder();
        for (int i = 0; i < text.length() && out.length() < 80; i++) {
            char c = text.charAt(i);
            out.append(c < 0x20 || c == 0x7f ? '?' : c);
        }
        return out.toString();
    }
}
