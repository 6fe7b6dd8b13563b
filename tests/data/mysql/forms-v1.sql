-- The older version of forms-v2.sql, with rows: the update script brings it
-- to the master without an error, and the rows stay.
CREATE TABLE authors (
  id int NOT NULL,
  Name varchar(40) CHARACTER SET utf8mb3 NOT NULL,
  born year(4) DEFAULT NULL,
  flag tinyint(1) DEFAULT 0,
  active tinyint(1) DEFAULT 1,
  note varchar(20),
  changed timestamp NOT NULL DEFAULT current_timestamp(),
  rating int,
  PRIMARY KEY (id),
  UNIQUE KEY uq_name (Name)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb3;

CREATE TABLE books (
  id int NOT NULL AUTO_INCREMENT,
  author_id int,
  title varchar(80),
  qty int,
  PRIMARY KEY (id),
  KEY fk_books_author (author_id),
  CONSTRAINT fk_books_author FOREIGN KEY (author_id) REFERENCES authors (id),
  CONSTRAINT chk_qty CHECK (qty >= 0)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb3;

CREATE TABLE tags (
  label varchar(20) NOT NULL,
  book_id int
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE old_log (id int PRIMARY KEY, msg varchar(20));

DELIMITER ;;
CREATE PROCEDURE count_books(OUT n int)
BEGIN
  SELECT COUNT(*) INTO n FROM books WHERE qty > 0;
END ;;
CREATE TRIGGER old_log_bi BEFORE INSERT ON old_log FOR EACH ROW SET NEW.msg = UPPER(NEW.msg) ;;
DELIMITER ;

INSERT INTO authors (id, Name, rating) VALUES (1, 'Ann', 5), (2, 'Bob', NULL);
INSERT INTO books (author_id, title, qty) VALUES (1, 'First', 3), (2, 'Second', 0);
INSERT INTO tags (label, book_id) VALUES ('old', 1), ('new', 2);
