package com.quorvane.pelagor;

/**
 * A desktop activity that misbehaves: the first time the main menu shows its banner it starts
 * a thread of its own that calls into the host {@link #FLOOD_CALLS} times as fast as it can,
 * while the game goes on tracing on its render thread. Every other method hands its call to
 * the host like the real activity; the gun selection's {@code BannerHide} waits for the thread
 * to finish.
 */
public final class AppActivity {
    private AppActivity() {}

    public static final int FLOOD_CALLS = 5000;

    private static native String hostCall(String method, String[] args);

    private static Thread flood;

    private static String hand(String method, String[] args) {
        try {
            return hostCall(method, args);
        } catch (UnsatisfiedLinkError notRegistered) {
            return null;
        }
    }

    private static void hand(String method) { hand(method, new String[0]); }

    public static void BannerShow_Footer() {
        if (flood == null) {
            flood = new Thread(() -> {
                for (int i = 0; i < FLOOD_CALLS; i++) hand("Flood", new String[] {Integer.toString(i)});
            }, "flood");
            flood.setDaemon(true);
            flood.start();
        }
        hand("BannerShow_Footer");
    }

    public static void showLeaderboards() { hand("showLeaderboards"); }
    public static void IntertialCall() { hand("IntertialCall"); }
    public static void IntertialCall_Video() { hand("IntertialCall_Video"); }
    public static void BannerShow_Header() { hand("BannerShow_Header"); }
    /** The gun selection: by then the flood is over. */
    public static void BannerHide() {
        try {
            if (flood != null) flood.join();
        } catch (InterruptedException stopped) {
            Thread.currentThread().interrupt();
        }
        hand("BannerHide");
    }
    public static void TakeCamera() { hand("TakeCamera"); }
    public static void deleteiumage() { hand("deleteiumage"); }
    public static void PostOnFaceBook() { hand("PostOnFaceBook"); }
    public static void PostOnTwitter() { hand("PostOnTwitter"); }
    public static void PostOnEmail() { hand("PostOnEmail"); }
    public static void Share() { hand("Share"); }
    public static void MoreGame() { hand("MoreGame"); }
    public static void PR_POLICY() { hand("PR_POLICY"); }

    public static String submitscore(byte[] score) {
        String answer = hand("submitscore", new String[] {new String(score, java.nio.charset.StandardCharsets.US_ASCII)});
        return answer != null ? answer : "offline";
    }
}
