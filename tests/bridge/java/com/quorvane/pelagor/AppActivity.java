package com.quorvane.pelagor;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;

/**
 * Test double of the activity for the bridge tests: records every call, has no host native,
 * lacks "IntertialCall_Video" and throws from "MoreGame". "submitscore" keeps the bytes it got
 * and answers according to their text ("null", "throw", "utf", "lone"; otherwise
 * "got N bytes").
 */
public final class AppActivity {
    private AppActivity() {}

    private static final List<String> calls = new ArrayList<>();
    private static byte[] lastScore;
    private static Thread lastCaller;

    private static synchronized void record(String method) {
        calls.add(method);
        lastCaller = Thread.currentThread();
    }

    /** The calls recorded since the last take, oldest first. */
    public static synchronized String[] takeCalls() {
        String[] taken = calls.toArray(new String[0]);
        calls.clear();
        return taken;
    }

    public static synchronized byte[] lastScore() { return lastScore; }

    /** Whether the thread of the last call still runs: false once a native thread is detached. */
    public static synchronized boolean lastCallerAlive() { return lastCaller != null && lastCaller.isAlive(); }

    public static synchronized void noteCaller() { lastCaller = Thread.currentThread(); }

    public static void showLeaderboards() { record("showLeaderboards"); }
    public static void IntertialCall() { record("IntertialCall"); }
    public static void BannerShow_Header() { record("BannerShow_Header"); }
    public static void BannerHide() { record("BannerHide"); }
    public static void BannerShow_Footer() { record("BannerShow_Footer"); }
    public static void TakeCamera() { record("TakeCamera"); }
    public static void deleteiumage() { record("deleteiumage"); }
    public static void PostOnFaceBook() { record("PostOnFaceBook"); }
    public static void PostOnTwitter() { record("PostOnTwitter"); }
    public static void PostOnEmail() { record("PostOnEmail"); }
    public static void Share() { record("Share"); }
    public static void PR_POLICY() { record("PR_POLICY"); }

    public static void MoreGame() {
        record("MoreGame");
        throw new IllegalStateException("MoreGame refused");
    }

    public static String submitscore(byte[] score) {
        record("submitscore");
        synchronized (AppActivity.class) {
            lastScore = score.clone();
        }
        String text = new String(score, StandardCharsets.US_ASCII);
        switch (text) {
            case "null": return null;
            case "throw": throw new IllegalArgumentException("no score today");
            case "utf": return "Gr\u00f6\u00dfe \uD83E\uDD88";
            case "lone": return "a\uD800b";
            default: return "got " + score.length + " bytes";
        }
    }
}
