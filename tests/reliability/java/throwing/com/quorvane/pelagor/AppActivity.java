package com.quorvane.pelagor;

/** A desktop activity whose static initialiser throws: the class can never be used. */
public final class AppActivity {
    private AppActivity() {}

    static {
        breakOnPurpose();
    }

    private static void breakOnPurpose() {
        throw new IllegalStateException("broken on purpose");
    }

    public static void BannerShow_Footer() {}
}
