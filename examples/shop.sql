-- The example shop: customers, products, orders and order lines. The build turns this text into
-- shop.sqlite (examples/CMakeLists.txt). Rows are made by rule, so every build gives the same
-- database: 60 customers (the last five without orders), 16 products, 300 orders over 2024 with
-- one to five lines each, and each customer's balance the total of the orders still open.
PRAGMA foreign_keys = ON;
BEGIN;

CREATE TABLE customers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  contact TEXT,
  street TEXT,
  postcode TEXT,
  city TEXT,
  country TEXT,
  phone TEXT,
  balance REAL NOT NULL DEFAULT 0
);

CREATE TABLE products (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  unit TEXT NOT NULL,
  price REAL NOT NULL
);

CREATE TABLE orders (
  id INTEGER PRIMARY KEY,
  customer_id INTEGER NOT NULL REFERENCES customers (id),
  order_date DATE NOT NULL,
  shipped DATE,
  status TEXT NOT NULL
);

CREATE TABLE order_lines (
  order_id INTEGER NOT NULL REFERENCES orders (id),
  line INTEGER NOT NULL,
  product_id INTEGER NOT NULL REFERENCES products (id),
  quantity INTEGER NOT NULL,
  unit_price REAL NOT NULL,
  discount REAL NOT NULL DEFAULT 0,
  PRIMARY KEY (order_id, line)
);

INSERT INTO products (id, code, name, unit, price) VALUES
  (1, 'PEN-BL', 'Ballpoint pen, blue', 'box of 10', 4.90),
  (2, 'PEN-RD', 'Ballpoint pen, red', 'box of 10', 4.90),
  (3, 'PCL-HB', 'Pencil HB', 'box of 12', 3.60),
  (4, 'MRK-YL', 'Highlighter, yellow', 'pack of 4', 5.25),
  (5, 'PAP-A4', 'Copy paper A4, 80 g', 'ream of 500', 6.40),
  (6, 'PAP-A3', 'Copy paper A3, 80 g', 'ream of 500', 12.80),
  (7, 'NTB-A5', 'Notebook A5, ruled', 'each', 2.95),
  (8, 'ENV-DL', 'Envelopes DL, white', 'box of 50', 7.10),
  (9, 'FLD-LV', 'Lever arch file', 'each', 3.45),
  (10, 'STP-24', 'Staples 24/6', 'box of 1000', 1.85),
  (11, 'STP-MC', 'Stapler, metal', 'each', 14.50),
  (12, 'TAP-CL', 'Clear tape 19 mm', 'pack of 8', 6.75),
  (13, 'LBL-A4', 'Address labels, 21 per sheet', 'pack of 100 sheets', 18.90),
  (14, 'TNR-BK', 'Toner cartridge, black', 'each', 64.00),
  (15, 'CLP-32', 'Paper clips 32 mm', 'box of 100', 0.95),
  (16, 'CAL-DK', 'Desk calculator', 'each', 22.40);

WITH RECURSIVE
  n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < 60),
  prefix(i, word) AS (VALUES (0, 'Alder'), (1, 'Birch'), (2, 'Cedar'), (3, 'Elm'), (4, 'Hazel'),
    (5, 'Juniper'), (6, 'Linden'), (7, 'Maple'), (8, 'Oakridge'), (9, 'Rowan'), (10, 'Spruce'),
    (11, 'Willow')),
  suffix(j, word) AS (VALUES (0, 'Trading'), (1, 'Supplies'), (2, 'Office'), (3, 'Works'),
    (4, '& Sons')),
  town(k, city, postcode, country) AS (VALUES (0, 'Hamburg', '20095', 'DE'),
    (1, 'Lyon', '69001', 'FR'), (2, 'Leeds', 'LS1 4AP', 'GB'), (3, 'Utrecht', '3511 AA', 'NL'),
    (4, 'Turin', '10121', 'IT'), (5, 'Valencia', '46001', 'ES'), (6, 'Boston', '02108', 'US'),
    (7, 'Uppsala', '753 10', 'SE'), (8, 'Graz', '8010', 'AT'), (9, 'Basel', '4001', 'CH')),
  street(m, name) AS (VALUES (0, 'Mill Lane'), (1, 'Station Road'), (2, 'Harbour Street'),
    (3, 'Market Square'), (4, 'Church Row'), (5, 'Bridge Street'), (6, 'Park Avenue')),
  first(f, name) AS (VALUES (0, 'Anna'), (1, 'Ben'), (2, 'Clara'), (3, 'David'), (4, 'Eva'),
    (5, 'Felix'), (6, 'Greta'), (7, 'Hugo'), (8, 'Ida'), (9, 'Jonas')),
  last(l, name) AS (VALUES (0, 'Berger'), (1, 'Costa'), (2, 'Dubois'), (3, 'Evans'),
    (4, 'Fischer'), (5, 'Garcia'), (6, 'Hansen'), (7, 'Jansen'), (8, 'Keller'), (9, 'Lund'))
INSERT INTO customers (id, name, contact, street, postcode, city, country, phone)
SELECT n.id, prefix.word || ' ' || suffix.word, first.name || ' ' || last.name,
       street.name || ' ' || ((n.id * 7) % 90 + 1), town.postcode, town.city, town.country,
       '+' || (30 + (n.id * 3) % 10) || ' ' || (1000000 + (n.id * 7919) % 9000000)
FROM n
JOIN prefix ON prefix.i = (n.id - 1) % 12
JOIN suffix ON suffix.j = (n.id - 1) / 12
JOIN town ON town.k = (n.id * 3) % 10
JOIN street ON street.m = n.id % 7
JOIN first ON first.f = (n.id * 7) % 10
JOIN last ON last.l = (n.id * 3 + n.id / 10) % 10;

WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 FROM n WHERE id < 300)
INSERT INTO orders (id, customer_id, order_date, shipped, status)
SELECT id, (id * 37) % 55 + 1, date('2024-01-02', '+' || (id * 360 / 300) || ' days'),
       CASE WHEN id % 7 = 0 THEN NULL
            ELSE date('2024-01-02', '+' || (id * 360 / 300 + 2 + id % 5) || ' days') END,
       CASE WHEN id % 7 = 0 THEN 'open' ELSE 'paid' END
FROM n;

-- Products within an order differ: steps of 5 modulo 16 never repeat in five lines.
WITH RECURSIVE line(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM line WHERE n < 5)
INSERT INTO order_lines (order_id, line, product_id, quantity, unit_price, discount)
SELECT o.id, line.n, p.id, (o.id + line.n * 3) % 12 + 1, p.price,
       CASE WHEN (o.id + line.n) % 10 = 0 THEN 0.05 ELSE 0 END
FROM orders o
JOIN line ON line.n <= 1 + (o.id * 13) % 5
JOIN products p ON p.id = (o.id * 7 + line.n * 5) % 16 + 1;

UPDATE customers SET balance = coalesce((
  SELECT round(sum(l.quantity * l.unit_price * (1 - l.discount)), 2)
  FROM orders o JOIN order_lines l ON l.order_id = o.id
  WHERE o.customer_id = customers.id AND o.status = 'open'), 0);

-- The shop's suppliers, with their names, contacts and cities as they write them: Polish, Czech,
-- Greek and Russian beside the Windows-1252 ones.
CREATE TABLE suppliers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  contact TEXT,
  city TEXT,
  country TEXT,
  terms TEXT
);

INSERT INTO suppliers (id, name, contact, city, country, terms) VALUES
  (1, 'Zakłady Mięsne Łódź Sp. z o.o.', 'Grzegorz Brzęczyszczykiewicz', 'Łódź', 'Polska', '30 dni'),
  (2, 'Piekarnia Źródło', 'Małgorzata Żółkiewska', 'Kraków', 'Polska', '14 dni'),
  (3, 'Pivovar Žižkov a.s.', 'Jiří Dvořák', 'Praha 3 – Žižkov', 'Česko', '30 dnů'),
  (4, 'Mlékárna Český Krumlov', 'Růžena Šťastná', 'Český Krumlov', 'Česko', '21 dnů'),
  (5, 'Ελαιόλαδο Αθηνών Α.Ε.', 'Γιώργος Παπαδόπουλος', 'Αθήνα', 'Ελλάδα', '60 ημέρες'),
  (6, 'Μέλι Κρήτης', 'Ελένη Σταυροπούλου', 'Ηράκλειο', 'Ελλάδα', '30 ημέρες'),
  (7, 'ООО «Сибирские Пельмени»', 'Ирина Кузнецова', 'Новосибирск', 'Россия', '45 дней'),
  (8, 'Чайный дом «Самовар»', 'Пётр Иванович Щукин', 'Москва', 'Россия', '30 дней'),
  (9, 'Fromagerie Müller & Söhne', 'Françoise Lefèvre', 'Genève', 'Suisse', '30 jours, 2 % €'),
  (10, 'Ñandú Importaciones', 'José Núñez', 'Málaga', 'España', '60 días');
COMMIT;

-- Rich-text descriptions of the products (RTF): made by rule for every product, and for four of
-- them as LibreOffice Writer saved them. The product sheets example prints them.
BEGIN;
ALTER TABLE products ADD COLUMN description_rtf TEXT;
UPDATE products SET description_rtf =
  '{\rtf1\ansi{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}}'
  || '{\colortbl;\red0\green0\blue0;\red0\green64\blue160;\red160\green0\blue0;}'
  || '\pard\qc\f0\fs24\b\cf2 ' || name || '\par'
  || '\pard\ql\f1\fs20\b0\cf0 Sold by the \i ' || unit || '\i0  at \b\cf3 '
  || printf('%.2f', price) || ' EUR\b0\cf0  (VAT excluded), from stock.\par'
  || '\pard\qr\f0\fs16\i Code ' || code || '\par}';
UPDATE products SET description_rtf = '{\rtf1\ansi\deff3\adeflang1025
{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\froman\fprq2\fcharset2 Symbol;}{\f2\fswiss\fprq2\fcharset0 Arial;}{\f3\froman\fprq2\fcharset0 Liberation Serif{\*\falt Times New Roman};}{\f4\fswiss\fprq2\fcharset0 Liberation Sans{\*\falt Arial};}{\f5\froman\fprq2\fcharset0 Times New Roman;}{\f6\froman\fprq2\fcharset0 Arial;}{\f7\fnil\fprq2\fcharset0 DejaVu Sans;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red0\green255\blue255;\red0\green255\blue0;\red255\green0\blue255;\red255\green0\blue0;\red255\green255\blue0;\red255\green255\blue255;\red0\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red128\green0\blue128;\red128\green0\blue0;\red128\green128\blue0;\red128\green128\blue128;\red192\green192\blue192;\red0\green64\blue160;\red160\green0\blue0;}
{\stylesheet{\s0\snext0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052 Normal;}
{\s15\sbasedon0\snext16\rtlch\af7\afs28 \ltrch\hich\af4\loch\sb240\sa120\keepn\f4\fs28\dbch\af7 Heading;}
{\s16\sbasedon0\snext16\loch\sl276\slmult1\sb0\sa140 Text Body;}
{\s17\sbasedon16\snext17\loch\sl276\slmult1\sb0\sa140 List;}
{\s18\sbasedon0\snext18\rtlch\afs24\ai \ltrch\loch\sb120\sa120\noline\fs24\i Caption;}
{\s19\sbasedon0\snext19\loch\noline Index;}
}{\*\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}{\info{\creatim\yr0\mo0\dy0\hr0\min0}{\revtim\yr0\mo0\dy0\hr0\min0}{\printim\yr0\mo0\dy0\hr0\min0}}{\*\userprops}\deftab720
\hyphauto1\viewscale100
{\*\pgdsctbl
{\pgdsc0\pgdscuse451\pgwsxn12240\pghsxn15840\marglsxn1440\margrsxn1440\margtsxn1440\margbsxn1440\pgdscnxt0 Default Page Style;}}
\formshade\paperh15840\paperw12240\margl1440\margr1440\margt1440\margb1440\sectd\sbknone\pgndec\sftnnar\saftnnrlc\sectunlocked1\pgwsxn12240\pghsxn15840\marglsxn1440\margrsxn1440\margtsxn1440\margbsxn1440\ftnbj\ftnstart1\ftnrstcont\ftnnar\aenddoc\aftnrstcont\aftnstart1\aftnnrlc
{\*\ftnsep\chftnsep}\pgndec\pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\qc\ltrpar{\hich\af6\loch\cf17\fs28\b\f6\loch
Ballpoint pen, blue}
\par \pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\ql\ltrpar{\hich\af5\loch\cf0\fs20\b0\f5\loch
A smooth pen for every day: }{\hich\af5\loch\cf0\fs20\b\f5\loch
blue ink}{\hich\af5\loch\cf0\fs20\b0\f5\loch
 that dries fast, a }{\hich\af5\loch\cf0\fs20\i\b0\f5\loch
soft grip}{\hich\af5\loch\cf0\fs20\i0\b0\f5\loch
 and a clip that holds.}
\par \pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\ql\ltrpar{\hich\af6\loch\cf0\fs18\i0\b0\f6\loch
Ten pens in a box, each writing about }{\hich\af6\loch\cf18\fs18\i0\b0\f6\loch
two kilometres}{\hich\af6\loch\cf0\fs18\i0\b0\f6\loch
.}
\par \pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\qr\ltrpar{\hich\af5\loch\cf0\fs16\i\b0\f5\loch
Refills: order code PEN-BL-R}
\par }'
WHERE id = 1;
UPDATE products SET description_rtf = '{\rtf1\ansi\deff3\adeflang1025
{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\froman\fprq2\fcharset2 Symbol;}{\f2\fswiss\fprq2\fcharset0 Arial;}{\f3\froman\fprq2\fcharset0 Liberation Serif{\*\falt Times New Roman};}{\f4\fswiss\fprq2\fcharset0 Liberation Sans{\*\falt Arial};}{\f5\froman\fprq2\fcharset0 Arial;}{\f6\froman\fprq2\fcharset0 Times New Roman;}{\f7\fnil\fprq2\fcharset0 DejaVu Sans;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red0\green255\blue255;\red0\green255\blue0;\red255\green0\blue255;\red255\green0\blue0;\red255\green255\blue0;\red255\green255\blue255;\red0\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red128\green0\blue128;\red128\green0\blue0;\red128\green128\blue0;\red128\green128\blue128;\red192\green192\blue192;\red0\green112\blue64;}
{\stylesheet{\s0\snext0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052 Normal;}
{\s15\sbasedon0\snext16\rtlch\af7\afs28 \ltrch\hich\af4\loch\sb240\sa120\keepn\f4\fs28\dbch\af7 Heading;}
{\s16\sbasedon0\snext16\loch\sl276\slmult1\sb0\sa140 Text Body;}
{\s17\sbasedon16\snext17\loch\sl276\slmult1\sb0\sa140 List;}
{\s18\sbasedon0\snext18\rtlch\afs24\ai \ltrch\loch\sb120\sa120\noline\fs24\i Caption;}
{\s19\sbasedon0\snext19\loch\noline Index;}
}{\*\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}{\info{\creatim\yr0\mo0\dy0\hr0\min0}{\revtim\yr0\mo0\dy0\hr0\min0}{\printim\yr0\mo0\dy0\hr0\min0}}{\*\userprops}\deftab720
\hyphauto1\viewscale100
{\*\pgdsctbl
{\pgdsc0\pgdscuse451\pgwsxn12240\pghsxn15840\marglsxn1440\margrsxn1440\margtsxn1440\margbsxn1440\pgdscnxt0 Default Page Style;}}
\formshade\paperh15840\paperw12240\margl1440\margr1440\margt1440\margb1440\sectd\sbknone\pgndec\sftnnar\saftnnrlc\sectunlocked1\pgwsxn12240\pghsxn15840\marglsxn1440\margrsxn1440\margtsxn1440\margbsxn1440\ftnbj\ftnstart1\ftnrstcont\ftnnar\aenddoc\aftnrstcont\aftnstart1\aftnnrlc
{\*\ftnsep\chftnsep}\pgndec\pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\qc\ltrpar{\hich\af6\loch\fs28\b\f6\loch
Copy paper A4, 80 g}
\par \pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\ql\ltrpar{\hich\af5\loch\fs20\b0\f5\loch
Bright white paper for laser and inkjet printers and copiers. }{\hich\af5\loch\fs20\b\f5\loch
500 sheets}{\hich\af5\loch\fs20\b0\f5\loch
 to a ream, wrapped against damp.}
\par \pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\qc\ltrpar{\hich\af5\loch\cf17\fs18\i\b0\f5\loch
Made from wood of responsibly managed forests.}
\par }'
WHERE id = 5;
UPDATE products SET description_rtf = '{\rtf1\ansi\deff3\adeflang1025
{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\froman\fprq2\fcharset2 Symbol;}{\f2\fswiss\fprq2\fcharset0 Arial;}{\f3\froman\fprq2\fcharset0 Liberation Serif{\*\falt Times New Roman};}{\f4\froman\fprq2\fcharset0 Arial;}{\f5\froman\fprq2\fcharset0 Times New Roman;}{\f6\fswiss\fprq2\fcharset0 Liberation Sans{\*\falt Arial};}{\f7\fnil\fprq2\fcharset0 DejaVu Sans;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red0\green255\blue255;\red0\green255\blue0;\red255\green0\blue255;\red255\green0\blue0;\red255\green255\blue0;\red255\green255\blue255;\red0\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red128\green0\blue128;\red128\green0\blue0;\red128\green128\blue0;\red128\green128\blue128;\red192\green192\blue192;\red192\green0\blue0;}
{\stylesheet{\s0\snext0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052 Normal;}
{\s15\sbasedon0\snext16\rtlch\af7\afs28 \ltrch\hich\af6\loch\sb240\sa120\keepn\f6\fs28\dbch\af7 Heading;}
{\s16\sbasedon0\snext16\loch\sl276\slmult1\sb0\sa140 Text Body;}
{\s17\sbasedon16\snext17\loch\sl276\slmult1\sb0\sa140 List;}
{\s18\sbasedon0\snext18\rtlch\afs24\ai \ltrch\loch\sb120\sa120\noline\fs24\i Caption;}
{\s19\sbasedon0\snext19\loch\noline Index;}
}{\*\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}{\info{\creatim\yr0\mo0\dy0\hr0\min0}{\revtim\yr0\mo0\dy0\hr0\min0}{\printim\yr0\mo0\dy0\hr0\min0}}{\*\userprops}\deftab720
\hyphauto1\viewscale100
{\*\pgdsctbl
{\pgdsc0\pgdscuse451\pgwsxn12240\pghsxn15840\marglsxn1440\margrsxn1440\margtsxn1440\margbsxn1440\pgdscnxt0 Default Page Style;}}
\formshade\paperh15840\paperw12240\margl1440\margr1440\margt1440\margb1440\sectd\sbknone\pgndec\sftnnar\saftnnrlc\sectunlocked1\pgwsxn12240\pghsxn15840\marglsxn1440\margrsxn1440\margtsxn1440\margbsxn1440\ftnbj\ftnstart1\ftnrstcont\ftnnar\aenddoc\aftnrstcont\aftnstart1\aftnnrlc
{\*\ftnsep\chftnsep}\pgndec\pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\ql\ltrpar{\hich\af4\loch\fs26\b\f4\loch
Stapler, metal}
\par \pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\ql\ltrpar{\hich\af5\loch\fs20\b0\f5\loch
A full-strip stapler in }{\hich\af5\loch\fs20\i\b0\f5\loch
die-cast metal}{\hich\af5\loch\fs20\i0\b0\f5\loch
: it staples }{\hich\af5\loch\fs20\i0\b\f5\loch
up to 25 sheets}{\hich\af5\loch\fs20\i0\b0\f5\loch
 with staples 24/6 and opens flat for tacking.}
\par \pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\qr\ltrpar{\hich\af4\loch\cf17\fs18\i0\b\f4\loch
Five years'' guarantee}
\par \pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\qr\ltrpar{\hich\af4\loch\cf15\fs16\i0\b0\f4\loch
Staples sold separately (STP-24).}
\par }'
WHERE id = 11;
UPDATE products SET description_rtf = '{\rtf1\ansi\deff3\adeflang1025
{\fonttbl{\f0\froman\fprq2\fcharset0 Times New Roman;}{\f1\froman\fprq2\fcharset2 Symbol;}{\f2\fswiss\fprq2\fcharset0 Arial;}{\f3\froman\fprq2\fcharset0 Liberation Serif{\*\falt Times New Roman};}{\f4\fswiss\fprq2\fcharset0 Liberation Sans{\*\falt Arial};}{\f5\froman\fprq2\fcharset0 Times New Roman;}{\f6\froman\fprq2\fcharset0 Arial;}{\f7\fnil\fprq2\fcharset0 DejaVu Sans;}}
{\colortbl;\red0\green0\blue0;\red0\green0\blue255;\red0\green255\blue255;\red0\green255\blue0;\red255\green0\blue255;\red255\green0\blue0;\red255\green255\blue0;\red255\green255\blue255;\red0\green0\blue128;\red0\green128\blue128;\red0\green128\blue0;\red128\green0\blue128;\red128\green0\blue0;\red128\green128\blue0;\red128\green128\blue128;\red192\green192\blue192;\red0\green64\blue160;}
{\stylesheet{\s0\snext0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052 Normal;}
{\s15\sbasedon0\snext16\rtlch\af7\afs28 \ltrch\hich\af4\loch\sb240\sa120\keepn\f4\fs28\dbch\af7 Heading;}
{\s16\sbasedon0\snext16\loch\sl276\slmult1\sb0\sa140 Text Body;}
{\s17\sbasedon16\snext17\loch\sl276\slmult1\sb0\sa140 List;}
{\s18\sbasedon0\snext18\rtlch\afs24\ai \ltrch\loch\sb120\sa120\noline\fs24\i Caption;}
{\s19\sbasedon0\snext19\loch\noline Index;}
}{\*\generator LibreOffice/7.4.7.2$Linux_X86_64 LibreOffice_project/40$Build-2}{\info{\creatim\yr0\mo0\dy0\hr0\min0}{\revtim\yr0\mo0\dy0\hr0\min0}{\printim\yr0\mo0\dy0\hr0\min0}}{\*\userprops}\deftab720
\hyphauto1\viewscale100
{\*\pgdsctbl
{\pgdsc0\pgdscuse451\pgwsxn12240\pghsxn15840\marglsxn1440\margrsxn1440\margtsxn1440\margbsxn1440\pgdscnxt0 Default Page Style;}}
\formshade\paperh15840\paperw12240\margl1440\margr1440\margt1440\margb1440\sectd\sbknone\pgndec\sftnnar\saftnnrlc\sectunlocked1\pgwsxn12240\pghsxn15840\marglsxn1440\margrsxn1440\margtsxn1440\margbsxn1440\ftnbj\ftnstart1\ftnrstcont\ftnnar\aenddoc\aftnrstcont\aftnstart1\aftnnrlc
{\*\ftnsep\chftnsep}\pgndec\pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\qc\ltrpar{\hich\af6\loch\fs28\b\f6\loch
Toner cartridge, black}
\par \pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\ql\ltrpar{\hich\af5\loch\fs20\b0\f5\loch
For about }{\hich\af5\loch\fs20\b\f5\loch
3,000 pages}{\hich\af5\loch\fs20\b0\f5\loch
 at five per cent cover. The cartridge is }{\hich\af5\loch\fs20\ul\ulc0\b0\f5\loch
recyclable}{\hich\af5\loch\fs20\ulnone\ulc0\b0\f5\loch
: send it back in its box, free of charge.}
\par \pard\plain \s0\rtlch\af7\afs24\alang1081 \ltrch\lang1033\langfe2052\hich\af3\loch\nowidctlpar\hyphpar0\ltrpar\cf0\f3\fs24\lang1033\kerning1\dbch\af7\langfe2052\qr\ltrpar{\hich\af6\loch\cf17\fs18\i\ulnone\ulc0\b0\f6\loch
Keep in a cool, dry place.}
\par }'
WHERE id = 14;
COMMIT;
