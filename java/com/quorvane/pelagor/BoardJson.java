package com.quorvane.pelagor;

import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * The little JSON the board's answers are made of, read into plain Java values: objects as
 * {@code Map<String, Object>}, arrays as {@code List<Object>}, numbers as {@code Double},
 * strings, booleans and null. Bad input throws {@link IllegalArgumentException} naming the
 * offset; nesting deeper than 32 levels is refused, so a hostile answer cannot exhaust the
 * stack.
 */
final class BoardJson {
    private static final int MAX_DEPTH = 32;

    private final String text;
    private int at;

    private BoardJson(String text) {
        this.text = text;
    }

    static Object parse(String text) {
        BoardJson reader = new BoardJson(text);
        Object value = reader.value(0);
        reader.space();
        if (reader.at != text.length()) throw reader.bad("text after the value");
        return value;
    }

    /** {@code value.key} when value is an object, else null. */
    static Object get(Object value, String key) {
        return value instanceof Map ? ((Map<?, ?>) value).get(key) : null;
    }

    static String string(Object value, String key) {
        Object member = get(value, key);
        return member instanceof String ? (String) member : null;
    }

    /** A whole number member, or {@code fallback} when it is missing or not one. */
    static long number(Object value, String key, long fallback) {
        Object member = get(value, key);
        if (!(member instanceof Double)) return fallback;
        double d = (Double) member;
        return d == Math.rint(d) && Math.abs(d) < 9.0e15 ? (long) d : fallback;
    }

    static List<?> array(Object value, String key) {
        Object member = get(value, key);
        return member instanceof List ? (List<?>) member : new ArrayList<>();
    }

    private IllegalArgumentException bad(String what) {
        return new IllegalArgumentException("bad JSON at offset " + at + ": " + what);
    }

    private void space() {
        while (at < text.length() && " \t\r\n".indexOf(text.charAt(at)) >= 0) at++;
    }

    private Object value(int depth) {
        if (depth > MAX_DEPTH) throw bad("nested too deep");
        space();
        if (at >= text.length()) throw bad("end of text");
        char c = text.charAt(at);
        if (c == '{') return object(depth);
        if (c == '[') return array(depth);
        if (c == '"') return string();
        if (text.startsWith("true", at)) { at += 4; return Boolean.TRUE; }
        if (text.startsWith("false", at)) { at += 5; return Boolean.FALSE; }
        if (text.startsWith("null", at)) { at += 4; return null; }
        return number();
    }

    private Map<String, Object> object(int depth) {
        Map<String, Object> members = new LinkedHashMap<>();
        at++;
        space();
        if (at < text.length() && text.charAt(at) == '}') { at++; return members; }
        for (;;) {
            space();
            if (at >= text.length() || text.charAt(at) != '"') throw bad("expected a key");
            String key = string();
            space();
            if (at >= text.length() || text.charAt(at) != ':') throw bad("expected ':'");
            at++;
            members.put(key, value(depth + 1));
            space();
            if (at < text.length() && text.charAt(at) == ',') { at++; continue; }
            if (at < text.length() && text.charAt(at) == '}') { at++; return members; }
            throw bad("expected ',' or '}'");
        }
    }

    private List<Object> array(int depth) {
        List<Object> elements = new ArrayList<>();
        at++;
        space();
        if (at < text.length() && text.charAt(at) == ']') { at++; return elements; }
        for (;;) {
            elements.add(value(depth + 1));
            space();
            if (at < text.length() && text.charAt(at) == ',') { at++; continue; }
            if (at < text.length() && text.charAt(at) == ']') { at++; return elements; }
            throw bad("expected ',' or ']'");
        }
    }

    private String string() {
        StringBuilder out = new StringBuilder();
        at++;
        while (at < text.length()) {
            char c = text.charAt(at++);
            if (c == '"') return out.toString();
            if (c != '\\') { out.append(c); continue; }
            if (at >= text.length()) break;
            char e = text.charAt(at++);
            switch (e) {
                case 'n': out.append('\n'); break;
                case 't': out.append('\t'); break;
                case 'r': out.append('\r'); break;
                case 'b': out.append('\b'); break;
                case 'f': out.append('\f'); break;
                case 'u':
                    if (at + 4 > text.length()) throw bad("short \\u escape");
                    try {
                        out.append((char) Integer.parseInt(text.substring(at, at + 4), 16));
                    } catch (NumberFormatException notHex) {
                        throw bad("bad \\u escape");
                    }
                    at += 4;
                    break;
                default: out.append(e); break;
            }
        }
        throw bad("unterminated string");
    }

    private Double number() {
        int start = at;
        while (at < text.length() && "+-0123456789.eE".indexOf(text.charAt(at)) >= 0) at++;
        if (start == at) throw bad("unexpected character");
        try {
            return Double.valueOf(text.substring(start, at));
        } catch (NumberFormatException notNumber) {
            throw bad("bad number");
        }
    }

    /** {@code text} as a JSON string literal. */
    static String quote(String text) {
        StringBuilder out = new StringBuilder("\"");
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c == '"' || c == '\\') out.append('\\').append(c);
            else if (c < 0x20) out.append(String.format("\\u%04x", (int) c));
            else out.append(c);
        }
        return out.append('"').toString();
    }
}
