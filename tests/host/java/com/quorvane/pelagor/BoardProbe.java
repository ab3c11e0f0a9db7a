package com.quorvane.pelagor;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.stream.Stream;

/**
 * Runs the activity's board client on its own, for the tests of its queue: starts it on
 * DIR with SERVER and NAME, lets it work until queue/ is empty or SECONDS have passed, prints
 * every line it logs and then "left N" (the replays still queued), and exits.
 */
public final class BoardProbe {
    private BoardProbe() {}

    public static void main(String[] args) throws IOException, InterruptedException {
        if (args.length != 4) {
            System.err.println("usage: BoardProbe DIR SERVER NAME SECONDS");
            System.exit(2);
        }
        BoardClient.start(args[0], args[1], args[2], line -> {
            synchronized (System.out) {
                System.out.println("board: " + line);
                System.out.flush();
            }
        });
        Path queue = Paths.get(args[0], "queue");
        long deadline = System.nanoTime() + Long.parseLong(args[3]) * 1000000000L;
        long left;
        do {
            Thread.sleep(50);
            left = waiting(queue);
        } while (left > 0 && System.nanoTime() < deadline);
        synchronized (System.out) {
            System.out.println("left " + left);
            System.out.flush();
        }
        BoardClient.stopCurrent();
    }

    private static long waiting(Path queue) throws IOException {
        if (!Files.isDirectory(queue)) return -1;
        try (Stream<Path> files = Files.list(queue)) {
            return files.filter(p -> p.getFileName().toString().endsWith(".replay")).count();
        }
    }
}
