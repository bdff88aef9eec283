// xwd's pictures: read for their pixels, or written as PNG files.
import { PNG } from "pngjs";

// xwd's format: a big-endian header, the colour map, then the pixels in the image's own byte
// order. Only what Xvfb writes is read: true colour of 24 or 32 bits a pixel.
export function readXwd(xwd) {
    const field = (index) => xwd.readUInt32BE(index * 4);
    const [headerSize, width, height, byteOrder, bitsPerPixel, bytesPerLine] = [
        field(0), field(4), field(5), field(7), field(11), field(12),
    ];
    const masks = [field(14), field(15), field(16)];
    const colours = field(19);
    if (bitsPerPixel !== 32 && bitsPerPixel !== 24) {
        throw new Error(`xwd: ${bitsPerPixel} bits a pixel is not read here`);
    }
    const pixels = headerSize + colours * 12;
    const bytes = bitsPerPixel / 8;
    const shifts = masks.map((mask) => Math.log2(mask & -mask));
    // The red, green and blue of one pixel, 0 to 255 each.
    const rgb = (x, y) => {
        const at = pixels + y * bytesPerLine + x * bytes;
        const value = byteOrder === 0 ? xwd.readUIntLE(at, bytes) : xwd.readUIntBE(at, bytes);
        return masks.map((mask, c) => ((value & mask) >>> 0) >>> shifts[c]);
    };
    return { width, height, rgb };
}

export function xwdToPng(xwd) {
    const { width, height, rgb } = readXwd(xwd);
    const png = new PNG({ width, height, colorType: 2, inputColorType: 6 });
    for (let y = 0; y < height; ++y) {
        for (let x = 0; x < width; ++x) {
            const to = (y * width + x) * 4;
            png.data.set(rgb(x, y), to);
            png.data[to + 3] = 255;
        }
    }
    return PNG.sync.write(png, { colorType: 2 });
}
