package com.quorvane.pelagor;

import java.nio.charset.StandardCharsets;

/**
 * The activity's static services, desktop flavour. The native game calls these methods by
 * name; on the desktop there are no ads, no store and no sharing, so each one hands its call
 * to the host through the native {@code hostCall}, which the host registers when it starts
 * the VM. The host traces every call and serves the ones it can (the local leaderboard, the
 * leaderboard and privacy-policy overlays).
 *
 * <p>Every method returns promptly and never throws: when the host has not registered its
 * native (another program loaded this class), the call does nothing.
 */
public final class AppActivity {
    private AppActivity() {}

    /** Serves {@code method} with its arguments; returns the host's answer (may be null). */
    private static native String hostCall(String method, String[] args);

    private static final String[] NO_ARGS = new String[0];

    private static String hand(String method, String[] args) {
        try {
            return hostCall(method, args);
        } catch (UnsatisfiedLinkError notRegistered) {
            return null;
        }
    }

    public static void showLeaderboards() { hand("showLeaderboards", NO_ARGS); }

    public static void IntertialCall() { hand("IntertialCall", NO_ARGS); }

    public static void IntertialCall_Video() { hand("IntertialCall_Video", NO_ARGS); }

    public static void BannerShow_Header() { hand("BannerShow_Header", NO_ARGS); }

    public static void BannerHide() { hand("BannerHide", NO_ARGS); }

    public static void BannerShow_Footer() { hand("BannerShow_Footer", NO_ARGS); }

    public static void TakeCamera() { hand("TakeCamera", NO_ARGS); }

    public static void deleteiumage() { hand("deleteiumage", NO_ARGS); }

    public static void PostOnFaceBook() { hand("PostOnFaceBook", NO_ARGS); }

    public static void PostOnTwitter() { hand("PostOnTwitter", NO_ARGS); }

    public static void PostOnEmail() { hand("PostOnEmail", NO_ARGS); }

    public static void Share() { hand("Share", NO_ARGS); }

    public static void MoreGame() { hand("MoreGame", NO_ARGS); }

    /** Opens the privacy policy. */
    public static void PR_POLICY() { hand("PR_POLICY", NO_ARGS); }

    // ---- The online board: the host calls these; BoardClient does the work on its own thread.

    /** Starts the board client for the board folder {@code dir}, the server and the player's name. */
    public static void boardStart(String dir, String server, String name) {
        BoardClient.start(dir, server, name == null ? "" : name, text -> hand("boardLog", new String[] {text}));
    }

    /** Stops the board client; what is queued stays for later. */
    public static void boardStop() { BoardClient.stopCurrent(); }

    /** The running session's queued replay {@code fileName} is not sent until {@link #boardEnd}. */
    public static void boardHold(String fileName) { BoardClient.hold(fileName); }

    /** The session ends: sends what is queued, waiting at most {@code millis}; returns how many are left. */
    public static int boardEnd(int millis) { return BoardClient.end(millis); }

    /** The online board as last fetched, as text lines (BoardClient.view), or null when it is off. */
    public static String boardView() { return BoardClient.view(); }

    /** Fetches the board again soon (the leaderboard is being shown). */
    public static void boardRefresh() { BoardClient.refresh(); }

    /**
     * Submits the total score, given as its decimal digits in ASCII. Returns what the host
     * answers (e.g. "submitted 42"), or "offline" when no host serves the call.
     */
    public static String submitscore(byte[] score) {
        String text = score == null ? "" : new String(score, StandardCharsets.US_ASCII);
        String answer = hand("submitscore", new String[] {text});
        return answer != null ? answer : "offline";
    }
}
